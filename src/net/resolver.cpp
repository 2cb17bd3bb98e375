/*
 * Resolves host names with getaddrinfo under a time limit that the call itself does not offer.
 * Each lookup runs on a detached thread and hands its result over through a shared Lookup, guarded
 * by its mutex and announced by its condition variable. The caller waits for the done flag or the
 * time-out, whichever comes first.
 */
#include "net/resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace quillett::net {

namespace {

// Owned jointly by the caller and the worker, so it outlives whichever finishes first. The mutex
// guards both done and addresses.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::vector<IpAddress> addresses;
};

std::vector<IpAddress> lookup_now(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type, or getaddrinfo may list an address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return {};
  std::vector<IpAddress> addresses;
  for (addrinfo* at = list; at; at = at->ai_next) {
    IpAddress address;
    if (at->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
      std::memcpy(address.bytes.data(), &in->sin_addr, 4);
    } else if (at->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(at->ai_addr);
      address.family = IpAddress::Family::V6;
      std::memcpy(address.bytes.data(), &in6->sin6_addr, 16);
    } else {
      continue;
    }
    bool seen = false;
    // Drops repeats but keeps the resolver's order; a linear scan suits such short lists.
    for (const auto& a : addresses) seen = seen || a == address;
    if (!seen) addresses.push_back(address);
  }
  freeaddrinfo(list);
  return addresses;
}

}  // namespace

Resolver system_resolver() {
  return [](const std::string& host, std::uint16_t port,
            std::chrono::milliseconds timeout) -> std::vector<IpAddress> {
    auto lookup = std::make_shared<Lookup>();
    // The captures are copies because the caller may have returned long before getaddrinfo does.
    std::thread([lookup, host, port] {
      auto addresses = lookup_now(host, port);
      std::lock_guard lock(lookup->mutex);
      lookup->addresses = std::move(addresses);
      lookup->done = true;
      lookup->done_changed.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    // The predicate covers spurious wake-ups and a worker that finished before the wait began.
    // After a time-out a late result goes away with the last reference to the Lookup.
    if (!lookup->done_changed.wait_for(lock, timeout, [&] { return lookup->done; })) return {};
    return lookup->addresses;
  };
}

}  // namespace quillett::net
