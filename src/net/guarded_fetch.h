#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/capped_body.h"
#include "net/ip_address.h"
#include "net/resolver.h"
#include "net/url.h"

namespace quillett::net {

// What a guarded fetch allows at every hop.
struct FetchPolicy {
  enum class PortRule { SchemeDefault, Any };

  std::vector<std::string> schemes;  // lower case, e.g. {"https"}
  PortRule port_rule = PortRule::SchemeDefault;
  // Whether a hop may go to this host (lower case, no brackets); unset allows all.
  std::function<bool(std::string_view host)> host_allowed;
  // True for an address the fetch must never connect to.
  std::function<bool(const IpAddress&)> address_blocked;
  int max_redirects = 0;
  std::chrono::milliseconds timeout{0};  // each request, its body included
  std::size_t body_cap = 0;              // bytes of a 2xx body
  std::string accept;                    // the accept header; empty sends none
};

struct FetchFailure {
  enum class Kind {
    Refused,    // a URL the policy does not allow (see refusal)
    Resolve,    // no address, or the lookup failed or gave no answer in time
    Blocked,    // an address of the host is blocked
    Redirects,  // one redirect more than allowed
    Location,   // a redirect without a usable location
    Status,     // a final status outside 2xx (see status)
    TooLarge,   // the body is over the cap, declared or received
    Timeout,    // the request or its body did not finish in time
    Transport,  // any other failure of the connection or the exchange
  };
  enum class Refusal { None, Unparsable, Scheme, Credentials, Port, Host };

  Kind kind = Kind::Transport;
  Refusal refusal = Refusal::None;
  int status = 0;
};

struct FetchResponse {
  Url url;  // the URL the body came from, after the redirects
  int status = 0;
  Bytes body;
};

struct FetchResult {
  std::optional<FetchResponse> response;
  FetchFailure failure;  // when there is no response

  explicit operator bool() const { return response.has_value(); }
};

// One request of a guarded fetch, already checked.
struct HopRequest {
  const Url& url;
  // The approved addresses in resolver order. The connection must go to one of
  // them (the first tried first) and never to an address of a fresh lookup.
  const std::vector<IpAddress>& addresses;
  std::chrono::milliseconds timeout;
  std::size_t body_cap;
  std::string_view accept;
  const std::vector<std::string>& schemes;
};

struct HopResponse {
  int status = 0;
  bool location_present = false;
  std::optional<std::string> location;  // raw, tabs and visible ASCII only
  Bytes body;                           // 2xx only
};

struct HopOutcome {
  std::optional<HopResponse> response;
  FetchFailure::Kind failure = FetchFailure::Kind::Transport;  // when there is no response
};

// The HTTP backend of the guarded fetch: URL parsing and one direct request
// per hop (no proxy, no redirects of its own, nothing logged).
class HopClient {
 public:
  virtual ~HopClient() = default;
  // An absolute URL; nothing when it does not parse.
  virtual std::optional<Url> parse_url(std::string_view text) const = 0;
  // A reference (absolute or relative) resolved against base.
  virtual std::optional<Url> resolve_url(const Url& base, std::string_view reference) const = 0;
  virtual HopOutcome send(const HopRequest& request) const = 0;
};

// What the guarded fetch needs from the outside world.
struct FetchServices {
  const HopClient& client;
  Resolver resolver;
};

// GET url under policy, following redirects by hand. At every hop the URL is
// checked, its host resolved once (an IP literal is its own address) and every
// address judged; the request is pinned to the addresses approved.
FetchResult guarded_fetch(const FetchServices& services, const Url& url, const FetchPolicy& policy);
FetchResult guarded_fetch(const FetchServices& services, std::string_view url,
                          const FetchPolicy& policy);

}  // namespace quillett::net
