/*
 * Reads and writes the small JSON files that keep the window's placement. Reading goes from a
 * size-limited text through a parse that does not throw to a check of each needed field, and a
 * failure at any stage gives none, so a damaged file acts like a missing one. Numbers are passed
 * on without a range check.
 */
#include "window_mode/state_files.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/bounded_read.h"

namespace quillett::window_mode {

namespace {

std::optional<nlohmann::json> read_object(const std::filesystem::path& path) {
  auto text = platform::read_bounded_text(path, platform::kStateFileLimit);
  if (!text) return std::nullopt;
  auto json = nlohmann::json::parse(text.value(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

// Whole and fractional numbers both pass, so 120 reads as 120.0, but the text "120" does not.
std::optional<double> number_field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

}  // namespace

std::optional<std::filesystem::path> state_file_path(platform::App& app,
                                                     std::string_view file_name) {
  auto dir = app.data_dir();
  if (!dir) return std::nullopt;
  std::error_code ec;
  // A folder that already exists sets no error, so ec reports real failures only.
  std::filesystem::create_directories(dir.value(), ec);
  if (ec) return std::nullopt;
  return dir.value() / std::string(file_name);
}

std::string full_state_text(const Bounds& rounded) {
  // ordered_json keeps the keys as listed here; plain json would sort them and put height first.
  nlohmann::ordered_json json{
      {"x", rounded.x}, {"y", rounded.y}, {"width", rounded.width}, {"height", rounded.height}};
  return json.dump() + "\n";
}

std::string mini_state_text(const Point& point) {
  nlohmann::ordered_json json{{"x", point.x}, {"y", point.y}};
  return json.dump() + "\n";
}

std::optional<Bounds> read_full_state(const std::filesystem::path& path) {
  auto json = read_object(path);
  if (!json) return std::nullopt;
  auto x = number_field(*json, "x");
  auto y = number_field(*json, "y");
  auto width = number_field(*json, "width");
  auto height = number_field(*json, "height");
  if (!x || !y || !width || !height) return std::nullopt;
  return Bounds{*x, *y, *width, *height};
}

std::optional<Point> read_mini_state(const std::filesystem::path& path) {
  auto json = read_object(path);
  if (!json) return std::nullopt;
  auto x = number_field(*json, "x");
  auto y = number_field(*json, "y");
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

bool write_state_file(const std::filesystem::path& path, std::string_view text) {
  // An empty result from the write means success.
  return platform::write_file_atomic(path, text).empty();
}

}  // namespace quillett::window_mode
