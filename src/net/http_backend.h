#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/guarded_fetch.h"
#include "net/ip_address.h"

namespace quillett::net {

// Sets up the HTTP library for the whole process, once however often and from
// whichever threads it is called: each request calls it before its first
// handle, so a start that makes no request never sets up the TLS library.
void init_http_backend();

struct Endpoint {
  IpAddress address;
  std::uint16_t port = 0;
};

// Sees each connection after it passed the pin check: the endpoint to connect
// to instead, or nothing to refuse it. Tests use it to reach their server.
using ConnectHook = std::function<std::optional<Endpoint>(const Endpoint& approved)>;

struct HopClientOptions {
  std::string ca_file;       // trust only this CA bundle; empty: the system's
  ConnectHook connect_hook;  // unset: connect to the approved endpoint itself
};

// The guarded fetch's HTTP backend on libcurl.
std::unique_ptr<HopClient> make_hop_client(HopClientOptions options = {});

}  // namespace quillett::net
