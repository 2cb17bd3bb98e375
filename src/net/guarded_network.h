#pragma once

#include <memory>

#include "net/guarded_fetch.h"
#include "net/resolver.h"

namespace quillett::net {

// Shared state: the HTTP backend and resolver of every guarded fetch,
// registered once at start.
struct GuardedNetwork {
  std::shared_ptr<const HopClient> client;
  Resolver resolver;
};

}  // namespace quillett::net
