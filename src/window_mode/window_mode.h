#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace quillett::window_mode {

// Outer position (x, y) and inner size of the window, in logical pixels.
struct Bounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Bounds&) const = default;
};

// Outer position of the mini window, in logical pixels.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct WindowModeInner {
  // Last bounds in full mode, unrounded; only save_window_geometry sets it.
  std::optional<Bounds> saved_full;
  bool in_mini = false;
  // Mini mode was entered from the tray; only meaningful while in_mini.
  bool from_tray = false;
};

// Process-wide: which mode the main window is in, and the number of its most
// recent move or resize (a delayed placement save runs only if it still holds
// its own number). The mutex is held only to copy or change the fields.
class WindowMode {
 public:
  WindowModeInner read() const {
    std::lock_guard lock(mutex_);
    return inner_;
  }
  template <class Change>
  void update(Change&& change) {
    std::lock_guard lock(mutex_);
    change(inner_);
  }

  std::atomic<std::uint64_t> save_generation{0};

 private:
  mutable std::mutex mutex_;
  WindowModeInner inner_;
};

inline constexpr char kMainWindowLabel[] = "main";
inline constexpr double kFullMinWidth = 680;
inline constexpr double kFullMinHeight = 620;
inline constexpr double kMaxSavedExtent = 10000;
inline constexpr double kMiniWidth = 360;
inline constexpr double kMiniHeight = 440;
// A saved placement must overlap some work area by this much in both directions.
inline constexpr double kMinOverlap = 80;
inline constexpr Point kDefaultMiniPosition{420, 100};
inline constexpr std::chrono::milliseconds kPlacementSaveDelay{180};
inline constexpr std::chrono::milliseconds kHideAfterCopyDelay{1200};

inline constexpr char kFullStateFile[] = "window-state.json";
inline constexpr char kMiniStateFile[] = "mini-window-state.json";
inline constexpr char kWindowModeEvent[] = "quillet:window-mode";

}  // namespace quillett::window_mode
