#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillett::net {

using Bytes = std::vector<std::uint8_t>;

// A response body collected up to a cap; exactly the cap is accepted.
struct CappedBody {
  explicit CappedBody(std::size_t cap) : cap(cap) {}
  std::size_t cap;
  Bytes bytes;
};

// False when a declared exact length is over the cap: stop before reading.
bool declared_length_fits(std::optional<std::uint64_t> declared, std::size_t cap);

// Appends one chunk of the body in order; false, with nothing appended, as
// soon as the total would exceed the cap.
bool read_body_capped(CappedBody& body, std::span<const std::uint8_t> chunk);

}  // namespace quillett::net
