/*
 * Looks for a site's icon with guarded requests and returns it as a data URL. It tries the favicon
 * address first, and only if that yields no recognised image does it read the home page and follow
 * an icon link. Each request gets a fresh policy from icon_policy, tied to the site's registrable
 * domain. Failures become empty results on the way up.
 */
#include "site_icon/site_icon.h"

#include "net/utf8.h"
#include "site_icon/icon_page.h"
#include "site_icon/site_host.h"

namespace quillett::site_icon {

net::FetchPolicy icon_policy(std::string_view site_host, std::size_t body_cap,
                             std::chrono::milliseconds timeout) {
  net::FetchPolicy policy;
  policy.schemes = {"https"};
  policy.port_rule = net::FetchPolicy::PortRule::SchemeDefault;
  policy.host_allowed = [site = registrable_domain(site_host)](std::string_view host) {
    std::string normalized = normalize_site_host(host);
    return !normalized.empty() && registrable_domain(normalized) == site;
  };
  policy.address_blocked = net::icon_address_blocked;
  policy.max_redirects = kMaxRedirects;
  policy.timeout = timeout;
  policy.body_cap = body_cap;
  policy.accept = std::string(kAccept);
  return policy;
}

std::optional<net::FetchResponse> guarded_get(const IconFetch& fetch, const net::Url& url,
                                              std::string_view site_host, std::size_t cap) {
  auto result = net::guarded_fetch(fetch.services, url, icon_policy(site_host, cap, fetch.timeout));
  // Only the response is passed on; callers take an empty one as nothing usable at that address.
  return result.response;
}

std::optional<std::string> fetch_icon_data_url(const IconFetch& fetch, const net::Url& url,
                                               std::string_view site_host) {
  auto response = guarded_get(fetch, url, site_host, kIconBodyCap);
  if (!response) return std::nullopt;
  // Judged by content alone, so an HTML page served at the favicon address is refused and the home
  // page gets its turn.
  auto type = sniff_image_type(response->body);
  if (!type) return std::nullopt;
  return data_url(*type, response->body);
}

namespace {

std::string fetch_for_host(const IconFetch& fetch, const std::string& host) {
  const net::HopClient& client = fetch.services.client;
  if (auto favicon = client.parse_url("https://" + host + "/favicon.ico")) {
    if (auto icon = fetch_icon_data_url(fetch, *favicon, host)) return *icon;
  }
  auto home_url = client.parse_url("https://" + host + "/");
  if (!home_url) return {};
  auto home = guarded_get(fetch, *home_url, host, kHomePageBodyCap);
  if (!home) return {};
  std::string page = net::decode_utf8_lossy(net::as_text(home->body));
  for (const auto& href : icon_link_hrefs(page)) {
    // Resolved against the URL the page came from, so a relative href still fits after a redirect.
    auto target = client.resolve_url(home->url, net::strip_url_text(href));
    if (!target) continue;
    // The first href that resolves decides the result; if its fetch fails, later links are not
    // tried.
    return fetch_icon_data_url(fetch, *target, host).value_or("");
  }
  return {};
}

}  // namespace

std::string fetch_site_icon(const IconFetch& fetch, std::string_view host) {
  // An exception from anywhere below also ends as an empty text.
  try {
    std::string site_host = normalize_site_host(host);
    if (site_host.empty()) return {};
    return fetch_for_host(fetch, site_host);
  } catch (...) {
    return {};
  }
}

}  // namespace quillett::site_icon
