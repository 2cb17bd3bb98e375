/*
 * Reads three-part version numbers and tidies release notes, both built on the same ASCII
 * white-space trim. parse_version cleans the text through version_text and checks each piece
 * between the dots on its own, so one bad piece rejects the whole version.
 */
#include "update/version.h"

#include <charconv>

namespace quillett::update {

namespace {

constexpr std::string_view kSpace = " \t\n\r\f\v";
constexpr std::size_t kMaxNotes = 5;
constexpr std::size_t kMaxNoteCharacters = 80;

std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> part(std::string_view text) {
  // from_chars accepts no plus sign, so one is dropped here: "+7" gives 7, while "+" and "++7"
  // give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number above 18446744073709551615 is refused here, not wrapped.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Bytes of the first `count` UTF-8 characters (a lead byte starts each one).
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      // Stopping at the next lead byte keeps a cut from splitting a character: for "éa" and a
      // count of 1 the result is 2.
      if (characters == count) return at;
      ++characters;
    }
  }
  return text.size();
}

}  // namespace

std::string version_text(std::string_view text) {
  text = trim(text);
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  return std::string(text);
}

std::optional<Version> parse_version(std::string_view text) {
  std::string cleaned = version_text(text);
  std::string_view rest = cleaned;
  std::uint64_t parts[3];
  for (int index = 0; index < 3; ++index) {
    auto dot = rest.find('.');
    if ((dot == std::string_view::npos) != (index == 2)) return std::nullopt;
    auto value = part(rest.substr(0, dot));
    if (!value) return std::nullopt;
    parts[index] = *value;
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  return Version{parts[0], parts[1], parts[2]};
}

std::vector<std::string> take_release_notes(const std::vector<std::string>& notes) {
  std::vector<std::string> kept;
  for (const auto& note : notes) {
    if (kept.size() == kMaxNotes) break;
    std::string_view text = trim(note);
    if (text.empty()) continue;
    kept.emplace_back(text.substr(0, prefix_bytes(text, kMaxNoteCharacters)));
  }
  return kept;
}

}  // namespace quillett::update
