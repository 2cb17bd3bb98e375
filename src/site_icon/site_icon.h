#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/guarded_fetch.h"

namespace quillett::site_icon {

inline constexpr std::size_t kIconBodyCap = 102'400;
inline constexpr std::size_t kHomePageBodyCap = 204'800;
inline constexpr int kMaxRedirects = 3;
inline constexpr std::chrono::milliseconds kRequestTimeout{6'000};
inline constexpr std::string_view kAccept = "image/*,text/html;q=0.5";

// The outside world of an icon fetch, and its per-request time-out.
struct IconFetch {
  net::FetchServices services;
  std::chrono::milliseconds timeout = kRequestTimeout;
};

// The guard of every hop: https on port 443, a host of the site's own
// registrable domain, public addresses only.
net::FetchPolicy icon_policy(std::string_view site_host, std::size_t body_cap,
                             std::chrono::milliseconds timeout);

// A 2xx response of the site and the URL it came from, its body read with cap.
std::optional<net::FetchResponse> guarded_get(const IconFetch& fetch, const net::Url& url,
                                              std::string_view site_host, std::size_t cap);

// The icon at url as a data URL, its type told by its first bytes.
std::optional<std::string> fetch_icon_data_url(const IconFetch& fetch, const net::Url& url,
                                               std::string_view site_host);

// The site's icon as a data URL: /favicon.ico, else the home page's first icon
// link. Empty when none was found; never fails.
std::string fetch_site_icon(const IconFetch& fetch, std::string_view host);

}  // namespace quillett::site_icon
