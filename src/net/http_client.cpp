/*
 * Holds the parts of the HTTP client that need no HTTP library: looking up environment variables,
 * judging header values and deriving the request that follows a redirect.
 */
#include "net/http_client.h"

#include <algorithm>
#include <cstdlib>

namespace quillett::net {

Environment process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

bool valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab is the one control byte let through; bytes from 0x80 up pass.
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HttpRequest redirected_request(const HttpRequest& previous, int status, std::string target,
                               bool same_origin) {
  HttpRequest next = previous;
  next.url = std::move(target);
  next.expected_origin.clear();
  // A 303 turns other methods into GET, 301 and 302 do so for POST alone, and 307 and 308 keep
  // method and body.
  const bool becomes_get = (status == 303 && previous.method != "GET") ||
                           ((status == 301 || status == 302) && previous.method == "POST");
  std::erase_if(next.headers, [&](const HttpHeader& header) {
    if (header.name == "authorization" && !same_origin) return true;
    return becomes_get && header.name == "content-type";
  });
  if (becomes_get) {
    next.method = "GET";
    next.body.reset();
  }
  return next;
}

}  // namespace quillett::net
