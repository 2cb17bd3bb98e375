/*
 * Picks the proxy for one connection from environment variables read through the caller's
 * function. The order of the checks decides the outcome: a loopback host goes direct before any
 * variable is read, then the no_proxy list can exempt the host, then the scheme's own variable is
 * tried, and all_proxy comes last. Hosts and list entries are both reduced to bare lower-case text
 * so that they can be compared byte by byte.
 */
#include "net/proxy_env.h"

#include <cctype>
#include <optional>

namespace quillett::net {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view without_brackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

// The first of the names that is set to a non-empty value.
std::optional<std::string> first_set(const Environment& environment,
                                     std::initializer_list<const char*> names) {
  for (const char* name : names) {
    auto value = environment(name);
    // A variable holding just white space counts as unset, so the next name gets its turn.
    if (value && !trim(*value).empty()) return std::string(trim(*value));
  }
  return std::nullopt;
}

// One no_proxy entry as a bare lower-case host or domain; empty to skip it.
std::string no_proxy_entry(std::string_view entry) {
  entry = trim(entry);
  // "example.com", ".example.com" and "*.example.com" all end up as "example.com" and match alike.
  if (entry.starts_with("*.")) entry.remove_prefix(2);
  if (entry.starts_with(".")) entry.remove_prefix(1);
  if (entry.starts_with("[")) {
    const auto close = entry.find(']');
    // Also drops a port after the bracket: "[::1]:8080" becomes "::1".
    if (close != std::string_view::npos) entry = entry.substr(1, close - 1);
  } else if (entry.find(':') == entry.rfind(':') && entry.find(':') != std::string_view::npos) {
    // Exactly one colon means a port follows; two or more mean a bare IPv6 address, which stays
    // whole. The port is dropped, so the entry covers the host on every port.
    entry = entry.substr(0, entry.find(':'));  // host:port
  }
  return lower(entry);
}

bool listed_in_no_proxy(std::string_view list, const std::string& host) {
  std::size_t start = 0;
  // The bound is inclusive so that the text after a final comma is still read as an entry, an
  // empty one that is skipped.
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view raw = trim(list.substr(start, end - start));
    if (raw == "*") return true;
    const std::string entry = no_proxy_entry(raw);
    if (!entry.empty()) {
      if (host == entry) return true;
      // The dot must sit right before the suffix: for "example.com", "api.example.com" matches and
      // "notexample.com" does not.
      if (host.size() > entry.size() && host.ends_with(entry) &&
          host[host.size() - entry.size() - 1] == '.') {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

// Asks for four decimal parts of at most 255, so a name such as "127.example.com" does not pass
// for an address.
bool is_loopback_ipv4(std::string_view host) {
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const std::string_view part = host.substr(start, end - start);
    // Three digits at most also keep value below 1000, so it cannot overflow.
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    ++parts;
    start = end + 1;
  }
  return parts == 4;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  const std::string bare = lower(without_brackets(host));
  return bare == "localhost" || bare == "::1" || is_loopback_ipv4(bare);
}

std::string proxy_for(const Environment& environment, std::string_view scheme,
                      std::string_view host) {
  // Calling an empty std::function would throw, so it is tested before anything else.
  if (!environment || is_loopback_host(host)) return {};
  const std::string bare = lower(without_brackets(host));
  if (auto list = first_set(environment, {"no_proxy", "NO_PROXY"})) {
    if (listed_in_no_proxy(*list, bare)) return {};
  }
  std::optional<std::string> proxy;
  if (scheme == "https") {
    proxy = first_set(environment, {"https_proxy", "HTTPS_PROXY"});
  } else if (scheme == "http") {
    proxy = first_set(environment, {"http_proxy", "HTTP_PROXY"});
  }
  // Other schemes reach this line with no proxy yet and use all_proxy alone.
  if (!proxy) proxy = first_set(environment, {"all_proxy", "ALL_PROXY"});
  return proxy.value_or("");
}

}  // namespace quillett::net
