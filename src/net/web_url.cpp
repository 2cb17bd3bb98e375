/*
 * Parses an absolute URL the way browsers do and writes it back in normal form. The text is cut
 * from the outside in: scheme, authority, user info, host and port, then fragment, query and path,
 * each part being encoded for its own place. Hosts are decoded, converted to ASCII and, when they
 * look numeric, rewritten as dotted IPv4, so that different spellings of one host compare equal. A
 * scheme without an authority here, including "file", keeps its remainder as an unparsed path.
 */
#include "net/web_url.h"

#include <idn2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace quillett::net {

namespace {

bool is_alpha(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
char to_lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special(std::string_view scheme) {
  return default_port(scheme).has_value() || scheme == "file";
}

// Where a piece of text will stand in the URL, which decides the characters that must be escaped
// there.
enum class EncodeSet { Fragment, Query, SpecialQuery, Path, Userinfo };

// Control bytes, DEL and non-ASCII bytes are escaped in every set. "%" is in none of them, so
// escapes already present are not encoded twice.
bool in_set(unsigned char byte, EncodeSet set) {
  if (byte < 0x20 || byte > 0x7E) return true;
  const auto any = [byte](std::string_view chars) {
    return chars.find(static_cast<char>(byte)) != std::string_view::npos;
  };
  switch (set) {
    case EncodeSet::Fragment:
      return any(" \"<>`");
    case EncodeSet::Query:
      return any(" \"#<>");
    case EncodeSet::SpecialQuery:
      return any(" \"#<>'");
    case EncodeSet::Path:
      return any(" \"#<>?`{}");
    case EncodeSet::Userinfo:
      return any(" \"#<>?`{}/:;=@[\\]^|");
  }
  return false;
}

// Works byte by byte, so a UTF-8 character becomes several escapes: "é" turns into "%C3%A9".
std::string percent_encode(std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (in_set(byte, set)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as it stands.
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out +=
          static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// One IPv4 part: decimal, 0x hexadecimal or 0 octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  // A bare "0x" counts as zero.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = 0;
    if (is_digit(c)) {
      digit = c - '0';
    } else if (radix == 16 && is_hex(c)) {
      digit = to_lower(c) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Turns away 8 and 9 in an octal part, so "08" is not a number.
    if (digit >= radix) return std::nullopt;
    value = value * radix + digit;
    // The value already exceeds 2^32, the largest limit parse_ipv4 allows, so it is refused there
    // whatever digits follow.
    if (value > 0xFFFFFFFFull * 256) return value;  // already out of range; stop growing
  }
  return value;
}

// Returns at least one part, even for empty text, which lets callers use back() without a check.
// The parts point into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Decides by the last label alone whether a host must be an IPv4 address. "1.2.3.4." counts too,
// since one trailing dot is ignored; a host that passes here and then fails parse_ipv4 is refused,
// not treated as a name.
bool ends_in_number(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    return std::all_of(last.begin() + 2, last.end(), is_hex);
  }
  return false;
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the others leave over. With four parts the limit is 256,
  // with one it is 2^32.
  const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  // For "127.1" the last number gives 1 and 127 is shifted left by 24, which makes 127.0.0.1.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

// Takes the text between the brackets and returns the compressed form with brackets. Pieces are
// stored from the left as they are read; a "::" just notes its position, and the pieces after it
// are moved to the right end once their count is known.
std::optional<std::string> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  // Index of the first piece after the "::". The "::" itself takes up one piece, so it cannot
  // stand for none.
  std::optional<int> compress;
  std::size_t p = 0;
  // Reading past the end yields a NUL, which matches no digit or separator, so the look-aheads
  // need no bounds check.
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (p < input.size()) {
    // Guards the array: an address with a ninth piece stops here before it is written.
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && is_hex(at(p))) {
      value = value * 16 + (is_digit(at(p)) ? at(p) - '0' : to_lower(at(p)) - 'a' + 10);
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal, so go back and read them again as decimal.
      p -= length;
      // A dotted IPv4 tail fills two pieces, so it can start at piece 6 at the latest.
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (p < input.size()) {
        std::optional<unsigned> part;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          const unsigned digit = at(p) - '0';
          if (!part) {
            part = digit;
          } else if (*part == 0) {
            // Refuses leading zeros such as "01", which other parsers read as octal.
            return std::nullopt;
          } else {
            part = *part * 10 + digit;
          }
          if (*part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *part);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single colon at the end has no piece after it; a final "::" is taken by the branch
      // above.
      if (p >= input.size()) return std::nullopt;
    } else if (p < input.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Number of pieces read after the "::". For "1::2" that is 3 - 2 = 1, so the 2 moves from
    // index 2 to index 7 and the gap fills with zeros.
    int swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  // The first longest run of two or more zero pieces becomes "::".
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    // Strictly greater keeps the first of two equal runs, and starting from length 1 leaves a lone
    // zero written out.
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (i == best_start) {
      // An earlier piece has already written its own colon, so one more completes the "::"; at the
      // very start both are needed.
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string hex;
    unsigned value = address[i];
    // Runs at least once, so a zero piece is written as "0".
    do {
      hex.insert(hex.begin(), kHex[value & 0xF]);
      value >>= 4;
    } while (value != 0);
    out += hex;
    if (i != 7) out += ':';
  }
  return out + "]";
}

bool forbidden_domain_byte(unsigned char byte) {
  if (byte <= 0x20 || byte == 0x7F) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(byte)) != std::string_view::npos;
}

// ASCII names are just put in lower case; others go through libidn2, whose non-transitional mode
// keeps characters such as "ß" distinct from "ss".
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  const bool ascii = std::all_of(domain.begin(), domain.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string out;
  if (ascii) {
    out = domain;
    for (char& c : out) c = to_lower(c);
    return out;
  }
  char* converted = nullptr;
  if (idn2_to_ascii_8z(domain.c_str(), &converted, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) !=
          IDN2_OK ||
      converted == nullptr) {
    return std::nullopt;
  }
  out = converted;
  // The string belongs to libidn2 and must be freed with its own function, after the copy.
  idn2_free(converted);
  for (char& c : out) c = to_lower(c);
  return out;
}

// Decoding comes before the checks because escapes can hide what a host is: "%31%32%37.1" decodes
// to "127.1" and ends as 127.0.0.1.
std::optional<std::string> parse_host(std::string_view input) {
  if (input.starts_with("[")) {
    if (!input.ends_with("]")) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  const std::string decoded = percent_decode(input);
  auto ascii = domain_to_ascii(decoded);
  if (!ascii || ascii->empty()) return std::nullopt;
  // A "%" still there after the single decoding pass is refused too, so a doubly escaped host does
  // not get through.
  for (char c : *ascii) {
    if (forbidden_domain_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

bool single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

// An escaped dot counts as a dot, so "%2e%2E" goes up a level just as ".." does.
bool double_dot(std::string_view segment) {
  std::string lowered(segment);
  for (char& c : lowered) c = to_lower(c);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// Resolves dot segments while it splits, taking "\" for "/": "/a/b/../c" drops "b" and gives
// "/a/c".
std::string parse_special_path(std::string_view input) {
  std::vector<std::string> segments;
  if (!input.empty() && (input.front() == '/' || input.front() == '\\')) input.remove_prefix(1);
  std::size_t start = 0;
  while (true) {
    std::size_t end = input.find_first_of("/\\", start);
    const bool last = end == std::string_view::npos;
    if (last) end = input.size();
    const std::string_view segment = input.substr(start, end - start);
    if (double_dot(segment)) {
      // Going up from the root is ignored, so the path cannot climb above it.
      if (!segments.empty()) segments.pop_back();
      // A final dot segment leaves an empty segment behind it, which keeps the closing slash:
      // "/a/b/.." gives "/a/".
      if (last) segments.emplace_back();
    } else if (single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(percent_encode(segment, EncodeSet::Path));
    }
    if (last) break;
    start = end + 1;
  }
  std::string path;
  for (const auto& segment : segments) path += "/" + segment;
  return path.empty() ? "/" : path;
}

}  // namespace

// Joins the parts as stored, since the parser has already encoded them. A query or fragment that
// is present but empty still writes its "?" or "#".
std::string WebUrl::href() const {
  std::string out = scheme + ":";
  if (!special) return out + path;
  out += "//";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string WebUrl::origin() const {
  if (host.empty()) return {};
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

std::optional<WebUrl> parse_web_url(std::string_view raw) {
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string input;
  for (char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  }

  const std::size_t colon = input.find(':');
  // No base URL is used, so relative text without a scheme is refused.
  if (colon == std::string::npos || colon == 0 || !is_alpha(input[0])) return std::nullopt;
  WebUrl url;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = input[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
    url.scheme += to_lower(c);
  }
  std::string_view rest = std::string_view(input).substr(colon + 1);
  if (!is_special(url.scheme) || url.scheme == "file") {
    url.path = std::string(rest);
    return url;
  }
  url.special = true;
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);

  const std::size_t authority_end = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    const std::size_t split_at = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, split_at), EncodeSet::Userinfo);
    if (split_at != std::string_view::npos) {
      url.password = percent_encode(userinfo.substr(split_at + 1), EncodeSet::Userinfo);
    }
    authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;
  }

  std::string_view host_text = authority;
  std::string_view port_text;
  bool has_port = false;
  // The search for the port starts after the closing bracket, since the colons inside belong to
  // the address.
  const std::size_t bracket_end = authority.starts_with("[") ? authority.find(']') : 0;
  if (bracket_end == std::string_view::npos) return std::nullopt;
  if (const std::size_t port_colon = authority.find(':', bracket_end);
      port_colon != std::string_view::npos) {
    host_text = authority.substr(0, port_colon);
    port_text = authority.substr(port_colon + 1);
    has_port = true;
  }
  if (host_text.empty()) return std::nullopt;
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  url.host = *host;
  if (has_port && !port_text.empty()) {
    if (!std::all_of(port_text.begin(), port_text.end(), is_digit)) return std::nullopt;
    unsigned long port = 0;
    for (char c : port_text) {
      port = port * 10 + (c - '0');
      // Checked after each digit, so a long run of digits cannot overflow the number.
      if (port > 65535) return std::nullopt;
    }
    if (port != default_port(url.scheme)) url.port = static_cast<std::uint16_t>(port);
  }

  // The fragment is cut off before the query because a "?" after "#" belongs to it: "/a#b?c" has
  // the fragment "b?c" and no query.
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::Fragment);
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = percent_encode(rest.substr(question + 1), EncodeSet::SpecialQuery);
    rest = rest.substr(0, question);
  }
  url.path = parse_special_path(rest);
  return url;
}

}  // namespace quillett::net
