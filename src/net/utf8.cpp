/*
 * Decodes UTF-8 in one pass, copying valid sequences unchanged and putting U+FFFD in place of
 * broken ones.
 */
#include "net/utf8.h"

namespace quillett::net {

std::string decode_utf8_lossy(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(size);
  std::size_t i = 0;
  while (i < size) {
    std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    int needed = 0;
    // The range allowed for the next byte. Lead bytes E0 and F0 narrow it to refuse overlong
    // forms, ED to refuse surrogates, and F4 to stop at U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int seen = 0;
    while (seen < needed && j < size) {
      std::uint8_t b = bytes[j];
      if (b < low || b > high) break;
      // Just the first continuation byte has a special range; the rest use 80 to BF.
      low = 0x80;
      high = 0xBF;
      ++seen;
      ++j;
    }
    if (seen == needed) {
      out.append(text.substr(i, j - i));
    } else {
      out += kReplacement;
    }
    // The byte that broke a sequence is read again as a lead: E2 82 41 gives one U+FFFD and then
    // "A".
    i = j;
  }
  return out;
}

}  // namespace quillett::net
