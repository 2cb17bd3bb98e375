#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quillett::net {

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD the way
// browsers decode (one replacement per maximal invalid subpart).
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);

}  // namespace quillett::net
