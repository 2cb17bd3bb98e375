/*
 * Reads semantic versions and decides which built-in operations a window's page may call.
 * parse_semver takes the text apart from the back, build metadata first, then the pre-release,
 * then the three numbers, and fails with a reason at the first bad piece. The permission checks
 * scan the capabilities of an AppConfig and need a single capability to meet all the conditions by
 * itself. They refuse by default: an empty capability list grants nothing.
 */
#include "platform/config.h"

#include <algorithm>
#include <charconv>

namespace quillett::platform {

namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A version number: digits only, no leading zero unless it is "0", fits unsigned.
bool parse_number(std::string_view text, unsigned& out) {
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return false;
  // Digits alone can still overflow: where unsigned has 32 bits, 4294967296 makes from_chars
  // report an error, so the number is refused rather than wrapped.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; numeric pre-release
// identifiers carry no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // Without a further dot, npos as the length takes the rest of the text. After a trailing dot,
    // as in "rc.", start equals the size, which substr accepts, and the empty part is refused
    // below.
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return false;
    // Refuses "rc.01" but lets "rc.0" and "0a" through, since only identifiers made wholly of
    // digits count as numbers.
    if (numeric_without_leading_zero && all_digits(part) && part.size() > 1 && part[0] == '0') {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// "https:" for "https://example.com"; empty when the text has no valid scheme.
std::string_view scheme_of(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(url[0])) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    char c = url[i];
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  // The colon stays in the result, so a listed scheme must carry it too: "https" would not match
  // "https:".
  return url.substr(0, colon + 1);
}

bool applies_to(const Capability& capability, std::string_view label) {
  return std::find(capability.windows.begin(), capability.windows.end(), label) !=
         capability.windows.end();
}

bool grants(const Capability& capability, std::string_view kind, std::string_view operation) {
  return std::any_of(
      capability.grants.begin(), capability.grants.end(),
      [&](const PermissionGrant& g) { return g.kind == kind && g.operation == operation; });
}

}  // namespace

std::string SemVer::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) text += "-" + pre;
  if (!build.empty()) text += "+" + build;
  return text;
}

Result<SemVer> parse_semver(std::string_view text) {
  auto invalid = [&](const char* why) {
    return Result<SemVer>::failure("invalid version \"" + std::string(text) + "\": " + why);
  };
  std::string_view rest = text;
  SemVer version;

  // Build metadata is cut off first because it may itself contain a dash: "1.0.0+a-b" has the
  // build "a-b" and no pre-release.
  std::size_t plus = rest.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return invalid("bad build metadata");
    rest = rest.substr(0, plus);
  }
  std::size_t dash = rest.find('-');
  if (dash != std::string_view::npos) {
    version.pre = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(version.pre, true)) return invalid("bad pre-release");
    rest = rest.substr(0, dash);
  }

  unsigned* fields[] = {&version.major, &version.minor, &version.patch};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t dot = rest.find('.', start);
    bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return invalid("expected MAJOR.MINOR.PATCH");
    std::string_view part = rest.substr(start, last ? std::string_view::npos : dot - start);
    if (!parse_number(part, *fields[i])) return invalid("bad version number");
    start = dot + 1;
  }
  return version;
}

bool AppConfig::allows(std::string_view label, std::string_view kind,
                       std::string_view operation) const {
  return std::any_of(capabilities.begin(), capabilities.end(), [&](const Capability& c) {
    return applies_to(c, label) && grants(c, kind, operation);
  });
}

bool AppConfig::opener_allows(std::string_view label, std::string_view url) const {
  std::string_view scheme = scheme_of(url);
  if (scheme.empty()) return false;
  // Grants and schemes are not combined across capabilities: if one grants opening without listing
  // "https:" and another lists it without the grant, an https URL is refused.
  return std::any_of(capabilities.begin(), capabilities.end(), [&](const Capability& c) {
    return applies_to(c, label) && grants(c, "opener", "open_url") &&
           std::any_of(c.opener_schemes.begin(), c.opener_schemes.end(),
                       [&](const std::string& s) { return equals_ignoring_case(s, scheme); });
  });
}

}  // namespace quillett::platform
