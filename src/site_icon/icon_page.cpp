/*
 * Finds icon links in a page's HTML, tells an image's type by its leading bytes and packs bytes
 * into a data URL. The HTML side is a plain text scan, not a parser: icon_link_hrefs cuts out each
 * link tag and asks html_attr_value for its attributes. Searching is done in a lower-cased copy
 * and cutting in the original at the same offsets, so lower-casing must never change a length.
 * Nothing here keeps state between calls.
 */
#include "site_icon/icon_page.h"

#include <cstring>

namespace quillett::site_icon {

namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Changes A to Z only and leaves other bytes alone, so the result has the length of the input and
// offsets fit both.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  while (at < text.size() && is_ascii_space(text[at])) ++at;
  return at;
}

// Compares whole words: "shortcut icon" has the word "icon", while "apple-touch-icon" does not.
// The comparison is exact, so the caller lower-cases first.
bool has_word(std::string_view words, std::string_view word) {
  std::size_t at = 0;
  while (at < words.size()) {
    at = skip_spaces(words, at);
    std::size_t end = at;
    while (end < words.size() && !is_ascii_space(words[end])) ++end;
    if (end > at && words.substr(at, end - at) == word) return true;
    at = end;
  }
  return false;
}

// The pattern is measured with strlen, so it cannot contain a zero byte.
bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic) {
  std::size_t n = std::strlen(magic);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

}  // namespace

std::optional<std::string> html_attr_value(std::string_view tag, std::string_view lower_tag,
                                           std::string_view name) {
  std::size_t from = 0;
  while (true) {
    std::size_t at = lower_tag.find(name, from);
    if (at == std::string_view::npos) return std::nullopt;
    // The next search starts one byte further on, so every retry below makes progress.
    from = at + 1;
    // A match inside a longer name is skipped: looking for "rel", the one in "data-rel" follows a
    // hyphen and does not count.
    if (at > 0 && is_name_char(lower_tag[at - 1])) continue;
    std::size_t next = skip_spaces(lower_tag, at + name.size());
    // Without an equals sign it is a longer name or an attribute with no value, so the search goes
    // on.
    if (next >= lower_tag.size() || lower_tag[next] != '=') continue;
    std::size_t open = skip_spaces(lower_tag, next + 1);
    if (open >= lower_tag.size()) return std::nullopt;
    char quote = lower_tag[open];
    // An unquoted value ends the search; later occurrences are not tried.
    if (quote != '"' && quote != '\'') return std::nullopt;
    std::size_t close = lower_tag.find(quote, open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // Cut from the original tag, because letter case can matter in an href.
    return std::string(tag.substr(open + 1, close - open - 1));
  }
}

std::vector<std::string> icon_link_hrefs(std::string_view page) {
  std::string lower = ascii_lower(page);
  std::string_view lower_page(lower);
  std::vector<std::string> hrefs;
  std::size_t from = 0;
  while (true) {
    std::size_t start = lower_page.find("<link", from);
    if (start == std::string_view::npos) return hrefs;
    std::size_t close = lower_page.find('>', start);
    // A tag that is never closed runs to the end of the page, and the next search then finds
    // nothing.
    std::size_t end = close == std::string_view::npos ? page.size() : close + 1;
    from = end;
    auto tag = page.substr(start, end - start);
    auto lower_tag = lower_page.substr(start, end - start);
    std::string rel = ascii_lower(html_attr_value(tag, lower_tag, "rel").value_or(""));
    auto href = html_attr_value(tag, lower_tag, "href");
    if (!href) continue;
    // The query is cut off first, so "/logo.svg?v=2" is tested as "/logo.svg" and left out.
    // Without a "?" the whole href is tested.
    std::string path = ascii_lower(std::string_view(*href).substr(0, href->find('?')));
    if (has_word(rel, "icon") && !path.ends_with(".svg")) hrefs.push_back(*href);
  }
}

std::optional<std::string> sniff_image_type(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 8 && starts_with_bytes(bytes, 0, "\x89PNG")) return "image/png";
  // Compared byte by byte, as starts_with_bytes cannot match a pattern beginning with zero.
  if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0)
    return "image/x-icon";
  if (bytes.size() >= 3 && starts_with_bytes(bytes, 0, "\xFF\xD8\xFF")) return "image/jpeg";
  if (bytes.size() >= 6 && starts_with_bytes(bytes, 0, "GIF8")) return "image/gif";
  if (bytes.size() >= 12 && starts_with_bytes(bytes, 0, "RIFF") &&
      starts_with_bytes(bytes, 8, "WEBP"))
    return "image/webp";
  return std::nullopt;
}

std::string data_url(std::string_view type, std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:" + std::string(type) + ";base64,";
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += kAlphabet[n >> 6 & 63];
    out += kAlphabet[n & 63];
  }
  if (std::size_t rest = bytes.size() - i) {
    // One or two bytes are left, padded with zero bits. The single byte 0x4D gives indexes 19 and
    // 16, so "TQ=="; 0x4D 0x61 gives "TWE=".
    std::uint32_t n = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace quillett::site_icon
