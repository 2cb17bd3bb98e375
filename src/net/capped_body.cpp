/*
 * Limits a response body by its declared length and again by the bytes that arrive.
 */
#include "net/capped_body.h"

namespace quillett::net {

bool declared_length_fits(std::optional<std::uint64_t> declared, std::size_t cap) {
  return !declared || *declared <= cap;
}

bool read_body_capped(CappedBody& body, std::span<const std::uint8_t> chunk) {
  // Compares with the room left, because adding the two sizes could overflow.
  if (chunk.size() > body.cap - body.bytes.size()) return false;
  body.bytes.insert(body.bytes.end(), chunk.begin(), chunk.end());
  return true;
}

}  // namespace quillett::net
