#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "window_mode/window_mode.h"

namespace quillett::window_mode {

// `file_name` in the application data folder, which is created (with missing
// parents) first; none when the folder cannot be resolved or created.
std::optional<std::filesystem::path> state_file_path(platform::App& app,
                                                     std::string_view file_name);

// window-state.json: compact, keys x, y, width, height, whole values
// (written as 120.0), then a line feed.
std::string full_state_text(const Bounds& rounded);
// mini-window-state.json: compact, keys x, y as given, then a line feed.
std::string mini_state_text(const Point& point);

// A missing or unreadable file, anything but a regular file (a link too), one
// over a few KB, malformed JSON or a missing or non-number field reads as none. Other keys are
// ignored.
std::optional<Bounds> read_full_state(const std::filesystem::path& path);
std::optional<Point> read_mini_state(const std::filesystem::path& path);

// Replaces the file atomically (whole text to "<name>.tmp", then renamed
// over it), mode 0600. Writes in this process are serialised, so two
// overlapping saves never share the temporary file. False on any failure;
// the earlier file is then untouched.
bool write_state_file(const std::filesystem::path& path, std::string_view text);

}  // namespace quillett::window_mode
