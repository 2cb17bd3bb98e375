#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillett::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  auto operator<=>(const Version&) const = default;
};

// "1.2.3" after trimming white space and dropping leading lower-case "v"s;
// each part unsigned decimal (one "+" and leading zeros allowed). Nothing for
// any other form, pre-release and build suffixes included.
std::optional<Version> parse_version(std::string_view text);

// The text trimmed and without its leading "v"s, as the page shows it.
std::string version_text(std::string_view text);

// Trimmed, blank ones dropped, the first five, each cut to 80 characters.
std::vector<std::string> take_release_notes(const std::vector<std::string>& notes);

}  // namespace quillett::update
