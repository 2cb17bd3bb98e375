/*
 * Collects what matters from a response's header lines as they arrive, one call per line. Each
 * "HTTP/" line starts afresh, so the heads of interim or earlier responses leave nothing behind.
 * The blank line that ends a non-1xx head marks it complete, and later lines are ignored until
 * another status line comes.
 */
#include "net/response_head.h"

#include <cctype>

namespace quillett::net {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool visible_ascii_or_tab(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u != '\t' && (u < 0x20 || u > 0x7e)) return false;
  }
  return true;
}

// Reads the three characters after the first space: "HTTP/2 301" gives 301, while "HTTP/1.1 20" is
// too short and gives nothing.
std::optional<int> status_of(std::string_view line) {
  // "HTTP/1.1 200 OK", "HTTP/2 301"
  auto space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  auto code = line.substr(space + 1, 3);
  if (code.size() != 3) return std::nullopt;
  int value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

void ResponseHead::reset() {
  status_ = 0;
  complete_ = false;
  location_present_ = false;
  location_.reset();
  declared_length_.reset();
  chunked_ = false;
}

bool ResponseHead::feed(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    reset();
    // A status that cannot be read becomes 0, which keeps the blank line below from completing the
    // head.
    status_ = status_of(line).value_or(0);
    return false;
  }
  // Trailers after the final head change nothing.
  if (complete_) return false;
  if (line.empty()) {
    if (status_ == 0 || (status_ >= 100 && status_ < 200)) return false;
    // A chunked body's size is not what content-length says. Dropping the length here, at the end,
    // makes the order of the two headers irrelevant.
    if (chunked_) declared_length_.reset();
    complete_ = true;
    return true;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  auto name = line.substr(0, colon);
  auto raw = line.substr(colon + 1);
  if (equals_ignoring_case(name, "location")) {
    location_present_ = true;
    std::string_view value = trim_spaces(raw);
    if (visible_ascii_or_tab(value)) {
      location_ = std::string(value);
    } else {
      // location_present_ stays true, so a caller can tell an unusable location from a missing
      // one.
      location_.reset();
    }
  } else if (equals_ignoring_case(name, "content-length")) {
    auto value = trim_spaces(raw);
    std::uint64_t length = 0;
    // Nineteen digits are at most 9999999999999999999, which fits in 64 bits; twenty might not.
    bool digits = !value.empty() && value.size() <= 19;
    for (char c : value) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digits) declared_length_ = length;
  } else if (equals_ignoring_case(name, "transfer-encoding")) {
    // The value is not looked at: any transfer coding makes the declared length unusable.
    chunked_ = true;
  }
  return false;
}

}  // namespace quillett::net
