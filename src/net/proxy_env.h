#pragma once

#include <string>
#include <string_view>

#include "net/http_client.h"

namespace quillett::net {

// The proxy for a connection to `host` over `scheme` ("http" or "https") as
// the environment names it, or empty for a direct connection. Lower-case
// names win over upper-case ones: http_proxy / HTTP_PROXY for http,
// https_proxy / HTTPS_PROXY for https, then all_proxy / ALL_PROXY; no_proxy /
// NO_PROXY lists hosts and domains to reach directly ("*": all of them).
// Loopback hosts are always reached directly: a proxy cannot reach them.
std::string proxy_for(const Environment& environment, std::string_view scheme,
                      std::string_view host);

// localhost, any 127.x.y.z address, or ::1 (with or without brackets).
bool is_loopback_host(std::string_view host);

}  // namespace quillett::net
