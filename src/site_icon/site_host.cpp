/*
 * Checks and normalises host names, and reduces a host to the domain its site is registered under.
 * Both functions split the host at its dots with labels_of. registrable_domain checks nothing
 * itself and compares in lower case, so it expects a host that normalize_site_host has accepted.
 */
#include "site_icon/site_host.h"

#include <array>
#include <vector>

namespace quillett::site_icon {

namespace {

// The same list as the page's site recognition.
constexpr std::array<std::string_view, 10> kTwoLevelSuffixes = {
    "co.uk", "com.cn", "com.au", "co.jp", "com.hk", "com.tw", "com.br", "co.in", "org.uk", "net.cn",
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The labels are views into host, which must outlive them. Empty labels are kept: "a..b" gives
// "a", "" and "b", so the label checks can refuse it.
std::vector<std::string_view> labels_of(std::string_view host) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  while (true) {
    auto dot = host.find('.', start);
    labels.push_back(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return labels;
    start = dot + 1;
  }
}

// Upper case fails here, so the text has to be lower-cased before.
bool inner_label_ok(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
    return false;
  for (char c : label) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Letters only, which is what rules out dotted IP numbers such as 10.0.0.12.
bool last_label_ok(std::string_view label) {
  if (label.size() < 2) return false;
  for (char c : label) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

}  // namespace

std::string normalize_site_host(std::string_view host) {
  while (!host.empty() && is_space(host.front())) host.remove_prefix(1);
  while (!host.empty() && is_space(host.back())) host.remove_suffix(1);
  std::string text(host);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Only one dot is dropped; a second leaves an empty last label, which is refused.
  if (!text.empty() && text.back() == '.') text.pop_back();
  // Measured after trimming, so "a.b." counts as 3 bytes and is refused, while "a.io" just passes.
  if (text.size() < 4 || text.size() > 253) return {};
  auto labels = labels_of(text);
  if (labels.size() < 2) return {};
  for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
    if (!inner_label_ok(labels[i])) return {};
  }
  if (!last_label_ok(labels.back())) return {};
  return text;
}

std::string registrable_domain(std::string_view host) {
  auto labels = labels_of(host);
  if (labels.size() <= 2) return std::string(host);
  auto n = labels.size();
  std::string last_two = std::string(labels[n - 2]) + "." + std::string(labels[n - 1]);
  for (auto suffix : kTwoLevelSuffixes) {
    if (last_two == suffix) return std::string(labels[n - 3]) + "." + last_two;
  }
  return last_two;
}

}  // namespace quillett::site_icon
