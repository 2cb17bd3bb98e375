#include "platform/download_name.h"

namespace quillett::platform {

namespace {

constexpr std::string_view kFallbackName = "download";

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string download_file_name(std::string_view suggested) {
  auto cut = suggested.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? suggested : suggested.substr(cut + 1);
  if (is_blank(name) || name == "." || name == "..") return std::string(kFallbackName);
  for (char c : name) {
    // Control characters have no place in a file name the user sees.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::string(kFallbackName);
  }
  return std::string(name);
}

std::filesystem::path unique_download_path(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  std::string name = download_file_name(suggested);
  std::filesystem::path first = folder / name;
  if (!exists(first)) return first;
  // A leading dot starts a hidden name, not an extension.
  auto dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string stem = name.substr(0, dot);
  std::string extension = name.substr(dot);
  for (unsigned n = 1;; ++n) {
    std::filesystem::path candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace quillett::platform
