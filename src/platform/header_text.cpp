/*
 * Looks up one header and passes its value on only when it is plain text.
 */
#include "platform/header_text.h"

namespace quillett::platform {

std::string header_text(const Headers& headers, std::string_view name) {
  // The lookup is case-sensitive, so `name` must be lower case.
  auto it = headers.find(std::string(name));
  if (it == headers.end()) return {};
  for (unsigned char c : it->second) {
    if (c != 0x09 && (c < 0x20 || c > 0x7E)) return {};
  }
  return it->second;
}

}  // namespace quillett::platform
