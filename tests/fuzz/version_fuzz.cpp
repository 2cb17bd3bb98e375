// Version texts of the update feed and the release notes kept from it. The
// input is read as a version, as a list of notes (one per line), and its first
// 24 bytes as a version to write out and read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "update/version.h"

namespace {

using namespace quillett::update;

std::string written(const Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    out.emplace_back(text.substr(start, end - start));
  out.emplace_back(text.substr(start));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto version = parse_version(text)) {
    const std::string shown = version_text(text);
    FUZZ_CHECK(shown.find_first_not_of("0123456789.+") == std::string::npos);
    FUZZ_CHECK(parse_version(shown) == version);
    FUZZ_CHECK(parse_version(written(*version)) == version);
  }

  if (size >= 3 * sizeof(std::uint64_t)) {
    Version v;
    std::memcpy(&v.major, data, sizeof v.major);
    std::memcpy(&v.minor, data + 8, sizeof v.minor);
    std::memcpy(&v.patch, data + 16, sizeof v.patch);
    FUZZ_CHECK(parse_version(written(v)) == v);
    FUZZ_CHECK(parse_version(" v" + written(v) + "\n") == v);
    FUZZ_CHECK(!parse_version(written(v) + "-rc1"));
  }

  const std::vector<std::string> notes = lines(text);
  const std::vector<std::string> kept = take_release_notes(notes);
  FUZZ_CHECK(kept.size() <= 5);
  std::size_t from = 0;
  for (const std::string& note : kept) {
    FUZZ_CHECK(!note.empty() && !blank(note.front()) && characters(note) <= 80);
    // Each kept note is the start of a later input note than the one before.
    bool found = false;
    while (!found && from < notes.size()) found = notes[from++].find(note) != std::string::npos;
    FUZZ_CHECK(found);
  }
  return 0;
}
