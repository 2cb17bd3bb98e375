#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillett::net {

// An absolute URL as the HTTP backend parsed it: the normalised text and its
// parts. The host is lower case, without the brackets of an IPv6 literal.
struct Url {
  std::string text;
  std::string scheme;
  std::string host;
  bool has_credentials = false;  // a user name or a password
  std::uint16_t port = 0;        // explicit, else the scheme's default
  bool explicit_port = false;    // written in the URL, even when it is the default
  std::string path;              // from the first "/" on
  std::string query;             // without its "?"; empty when there is none
};

// Removes what a browser's URL parser drops before it reads a URL: leading and
// trailing C0 controls and spaces, and every tab and newline inside.
std::string strip_url_text(std::string_view text);

// The scheme's default port (https 443, http 80), 0 for other schemes.
std::uint16_t default_port(std::string_view scheme);

}  // namespace quillett::net
