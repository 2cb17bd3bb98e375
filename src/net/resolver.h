#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/ip_address.h"

namespace quillett::net {

// Looks up a host name for a port: the addresses in the resolver's order, or
// none when the lookup failed or gave no answer within the time-out.
using Resolver = std::function<std::vector<IpAddress>(const std::string& host, std::uint16_t port,
                                                      std::chrono::milliseconds timeout)>;

// The system resolver (getaddrinfo). The lookup runs on a thread of its own so
// that a stalled answer frees the caller once the time-out has passed.
Resolver system_resolver();

}  // namespace quillett::net
