/*
 * Runs a fetch as a loop of single requests, each judged before it is sent. A hop's URL passes the
 * policy's checks, its host becomes a list of addresses, and that same list goes to the client
 * once each address has been judged. A 2xx answer ends the loop, a redirect yields the next URL
 * and starts the checks afresh, and other outcomes become a failure with its kind.
 */
#include "net/guarded_fetch.h"

#include <algorithm>

namespace quillett::net {

namespace {

using Kind = FetchFailure::Kind;
using Refusal = FetchFailure::Refusal;

FetchResult failed(Kind kind, Refusal refusal = Refusal::None, int status = 0) {
  FetchResult result;
  result.failure = FetchFailure{kind, refusal, status};
  return result;
}

Refusal refusal_of(const Url& url, const FetchPolicy& policy) {
  if (std::find(policy.schemes.begin(), policy.schemes.end(), url.scheme) == policy.schemes.end())
    return Refusal::Scheme;
  if (url.has_credentials) return Refusal::Credentials;
  // Zero stands for a port out of range, so it is refused even when the rule is Any.
  if (url.port == 0) return Refusal::Port;
  if (policy.port_rule == FetchPolicy::PortRule::SchemeDefault &&
      url.port != default_port(url.scheme))
    return Refusal::Port;
  if (url.host.empty()) return Refusal::Host;
  if (policy.host_allowed && !policy.host_allowed(url.host)) return Refusal::Host;
  return Refusal::None;
}

}  // namespace

FetchResult guarded_fetch(const FetchServices& services, std::string_view url,
                          const FetchPolicy& policy) {
  auto parsed = services.client.parse_url(url);
  if (!parsed) return failed(Kind::Refused, Refusal::Unparsable);
  return guarded_fetch(services, *parsed, policy);
}

FetchResult guarded_fetch(const FetchServices& services, const Url& start,
                          const FetchPolicy& policy) {
  Url current = start;
  for (int redirects = 0;; ++redirects) {
    if (auto refusal = refusal_of(current, policy); refusal != Refusal::None)
      return failed(Kind::Refused, refusal);

    std::vector<IpAddress> addresses;
    if (auto literal = IpAddress::parse(current.host)) {
      addresses.push_back(*literal);
    } else if (services.resolver) {
      addresses = services.resolver(current.host, current.port, policy.timeout);
    }
    if (addresses.empty()) return failed(Kind::Resolve);
    for (const auto& address : addresses) {
      // One blocked address fails the hop even if the others are acceptable. A policy without
      // address_blocked blocks everything.
      if (!policy.address_blocked || policy.address_blocked(address)) return failed(Kind::Blocked);
    }

    // The request holds references to current and addresses, so neither may change until send has
    // returned.
    HopRequest request{current,         addresses,     policy.timeout,
                       policy.body_cap, policy.accept, policy.schemes};
    HopOutcome outcome = services.client.send(request);
    if (!outcome.response) return failed(outcome.failure);
    HopResponse& response = *outcome.response;

    if (response.status >= 200 && response.status <= 299) {
      FetchResult result;
      result.response = FetchResponse{current, response.status, std::move(response.body)};
      return result;
    }
    if (response.status < 300 || response.status > 399)
      return failed(Kind::Status, Refusal::None, response.status);
    // Tested before following: a limit of 0 fails on the first redirect.
    if (redirects == policy.max_redirects) return failed(Kind::Redirects);
    if (!response.location) return failed(Kind::Location);
    auto next = services.client.resolve_url(current, strip_url_text(*response.location));
    if (!next) return failed(Kind::Location);
    current = std::move(*next);
  }
}

}  // namespace quillett::net
