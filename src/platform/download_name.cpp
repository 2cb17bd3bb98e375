/*
 * Chooses where a download is saved: a bare file name from the page's suggestion, a free path for
 * it in a folder, and the folder itself. unique_download_path cleans the name through
 * download_file_name before joining it, so callers can pass the raw suggestion.
 */
#include "platform/download_name.h"

#include <system_error>

namespace quillett::platform {

namespace {

constexpr std::string_view kFallbackName = "download";

bool usable_folder(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The result of creating is ignored: what counts is whether a directory is there afterwards.
  return std::filesystem::is_directory(folder, error);
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string download_file_name(std::string_view suggested) {
  auto cut = suggested.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? suggested : suggested.substr(cut + 1);
  if (is_blank(name) || name == "." || name == "..") return std::string(kFallbackName);
  // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from comparing as negative and
  // being refused.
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
  // "a.tar.gz" becomes "a.tar (1).gz"; ".profile" and "notes" have no extension and get the number
  // at the end.
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string stem = name.substr(0, dot);
  std::string extension = name.substr(dot);
  for (unsigned n = 1;; ++n) {
    std::string numbered = stem;
    numbered.append(" (").append(std::to_string(n)).append(")").append(extension);
    std::filesystem::path candidate = folder / numbered;
    if (!exists(candidate)) return candidate;
  }
}

std::filesystem::path downloads_folder(const std::filesystem::path& configured,
                                       const std::filesystem::path& home) {
  if (usable_folder(configured)) return configured;
  // An empty home stays empty, as joining would give a "Downloads" relative to the working
  // directory.
  std::filesystem::path fallback = home.empty() ? home : home / "Downloads";
  return usable_folder(fallback) ? fallback : std::filesystem::path();
}

}  // namespace quillett::platform
