#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillett::update {

// Seconds since the epoch as "YYYY-MM-DDTHH:MM:SS.000Z" (UTC); empty before 1970.
std::string format_build_time(std::int64_t seconds);

// The last-modified time of the running executable, formatted; empty when unknown.
std::string executable_build_time();

}  // namespace quillett::update
