#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillett::net {

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD the way
// browsers decode (one replacement per maximal invalid subpart).
std::string decode_utf8_lossy(std::string_view bytes);

// Received bytes seen as the text they may hold, without a copy.
inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace quillett::net
