#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

namespace quillett::platform {

// Whether arrays and objects nest more than `limit` levels (a scalar is 0, [] is 1).
// Check before any recursive walk (dump, comparison) of JSON from outside.
bool nesting_exceeds(const nlohmann::json& value, std::size_t limit);

}  // namespace quillett::platform
