#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillett::net {

// An absolute URL read by the WHATWG URL rules for the web schemes (http,
// https, ws, wss, ftp); other schemes are read only as far as their scheme.
struct WebUrl {
  std::string scheme;  // lower case, without the colon
  std::string username;
  std::string password;
  // Serialised: a lower-case ASCII domain, a dotted IPv4 address or an IPv6
  // address in brackets. Empty for schemes read only as far as the scheme.
  std::string host;
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  bool special = false;

  std::string href() const;
  // scheme "://" host [":" port]; empty for schemes read only as far as the scheme.
  std::string origin() const;
};

std::optional<WebUrl> parse_web_url(std::string_view input);

}  // namespace quillett::net
