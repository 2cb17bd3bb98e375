#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace quillett::platform::gtk {

// How one download ended: saved at `path`, or failed with `error` (`path` is
// then where it was to go, empty when no place was found).
struct DownloadEnd {
  std::string url;  // what the page downloaded (its object URL)
  bool saved = false;
  std::filesystem::path path;
  std::string error;
};

// The event each download's end is sent to the page as: {url, ok, path, folder, name}
// when saved, {url, ok: false, folder, error} when not.
inline constexpr char kDownloadEvent[] = "quillet:download";

using DownloadReporter = std::function<void(const DownloadEnd&)>;

// Saves every download of the context's web views into the user's Downloads
// folder (~/Downloads when none is configured) under a name no file has yet,
// and reports each one's end.
void handle_downloads(WebKitWebContext* context, DownloadReporter report);

}  // namespace quillett::platform::gtk
