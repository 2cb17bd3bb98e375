/*
 * Fetches the shared library file from a user-supplied address and turns every failure into a text
 * that can be shown to the user. The address is checked first, then fetched under a policy that
 * limits schemes, addresses, redirects, time and size, and the body is decoded to UTF-8. Callers
 * get a LibraryText either way and tell the cases apart by its ok flag.
 */
#include "shared_library/shared_library.h"

#include "net/url.h"
#include "net/utf8.h"

namespace quillett::shared_library {

namespace {

using Kind = net::FetchFailure::Kind;
using Refusal = net::FetchFailure::Refusal;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  auto first = text.find_first_not_of(kSpace);
  // Blank input gives an empty view; without this return, the length below would be computed from
  // npos.
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// A status of 404 gives "公司话术库地址打不开（404）".
std::string status_text(int status) {
  return "公司话术库地址打不开（" + std::to_string(status) + "）";
}

}  // namespace

std::variant<net::Url, std::string> check_library_url(const net::HopClient& client,
                                                      std::string_view text) {
  auto url = client.parse_url(trim(text));
  if (!url) return std::string(kBadUrl);
  if (url->scheme != "https" && url->scheme != "http") return std::string(kBadUrl);
  if (url->host.empty()) return std::string(kBadUrl);
  // Checked last, so an address with several faults is reported as malformed before its
  // credentials are mentioned.
  if (url->has_credentials) return std::string(kCredentials);
  return *url;
}

std::string library_fetch_error(const net::FetchFailure& failure) {
  switch (failure.kind) {
    case Kind::Refused:
      switch (failure.refusal) {
        case Refusal::Credentials:
          return kCredentials;
        case Refusal::Unparsable:
        case Refusal::Scheme:
        case Refusal::Host:
          return kBadUrl;
        // Other refusals read like a failed connection, so the text does not reveal which rule
        // stopped the fetch.
        default:
          return kUnreachable;
      }
    case Kind::Status:
      return status_text(failure.status);
    case Kind::TooLarge:
      return kTooLarge;
    case Kind::Timeout:
      return kTimedOut;
    default:
      return kUnreachable;
  }
}

net::FetchPolicy library_policy(std::chrono::milliseconds timeout) {
  net::FetchPolicy policy;
  policy.schemes = {"https", "http"};
  policy.port_rule = net::FetchPolicy::PortRule::Any;
  policy.address_blocked = net::library_address_blocked;
  policy.max_redirects = kMaxRedirects;
  policy.timeout = timeout;
  policy.body_cap = kBodyCap;
  policy.accept = "application/json";
  return policy;
}

LibraryText fetch_shared_library(const net::FetchServices& services, std::string_view url,
                                 std::chrono::milliseconds timeout) {
  // Covers parsing, fetching and decoding, so an exception from any of them becomes an ordinary
  // error result.
  try {
    auto checked = check_library_url(services.client, url);
    if (auto* error = std::get_if<std::string>(&checked)) return {false, *error};
    auto result =
        net::guarded_fetch(services, std::get<net::Url>(checked), library_policy(timeout));
    if (!result) return {false, library_fetch_error(result.failure)};
    return {true, net::decode_utf8_lossy(net::as_text(result.response->body))};
  } catch (...) {
    return {false, kUnreachable};
  }
}

}  // namespace quillett::shared_library
