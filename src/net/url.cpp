/*
 * Holds two stateless helpers for URL text: one cleans it before parsing, the other names a
 * scheme's default port.
 */
#include "net/url.h"

namespace quillett::net {

std::string strip_url_text(std::string_view text) {
  auto outer = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && outer(text.front())) text.remove_prefix(1);
  while (!text.empty() && outer(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

// Expects a lower-case scheme, as the comparison is exact.
std::uint16_t default_port(std::string_view scheme) {
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return 0;
}

}  // namespace quillett::net
