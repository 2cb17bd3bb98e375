/*
 * Moves the main window between full and mini mode and saves its placement on the way. A switch
 * saves the geometry while the mode flag still names the old mode, then flips the flag, changes
 * the window and finally tells the page. The last full bounds stay in the shared state for the way
 * back, and the files receive only placements that passed the checks. Delayed saves go through the
 * same function, which picks the file by the flag.
 */
#include "window_mode/transitions.h"

#include "window_mode/placement.h"
#include "window_mode/state_files.h"

namespace quillett::window_mode {

namespace {

// A failed query counts as "no".
bool holds(const platform::Result<bool>& answer) {
  return answer.is_ok() && answer.value();
}

Point mini_position_beside(const Bounds& full) {
  // Lines up the right edges: a full window at x = 100 and 1000 wide puts the mini one at 100 +
  // 1000 - 360 = 740.
  return Point{round_half_away(full.x + full.width - kMiniWidth), round_half_away(full.y)};
}

// Tries the saved mini position first, then the given full bounds, then the window's present
// place, and the fixed default last.
Point choose_mini_position(platform::App& app, const platform::Window& window,
                           const std::optional<Bounds>& saved_full) {
  if (auto path = state_file_path(app, kMiniStateFile)) {
    if (auto saved = accept_saved_point(read_mini_state(*path), monitor_work_areas(window))) {
      return *saved;
    }
  }
  if (saved_full) return mini_position_beside(*saved_full);
  if (auto current = current_logical_bounds(window)) return mini_position_beside(*current);
  return kDefaultMiniPosition;
}

void save_mini_position(platform::App& app, const platform::Window& window) {
  auto current = current_logical_bounds(window);
  auto path = state_file_path(app, kMiniStateFile);
  if (!current || !path) return;
  const Point position{current->x, current->y};
  // Only the verdict is used. The position is written unrounded, and accept_saved_point rounds it
  // when it is read back.
  if (!accept_saved_point(position, monitor_work_areas(window))) return;
  write_state_file(*path, mini_state_text(position));
}

void save_full_bounds(platform::App& app, WindowMode& mode, const platform::Window& window) {
  // Bounds in these states are not the ones to restore, so the earlier saved_full and file are
  // kept.
  if (holds(window.is_minimized()) || holds(window.is_maximized()) ||
      holds(window.is_fullscreen())) {
    return;
  }
  auto current = current_logical_bounds(window);
  if (!current) return;
  // Remembered even when the check below keeps it out of the file, so the way back from mini mode
  // can still use it.
  mode.update([&](WindowModeInner& inner) { inner.saved_full = current; });
  auto accepted = accept_saved_bounds(current, monitor_work_areas(window));
  if (!accepted) return;
  if (auto path = state_file_path(app, kFullStateFile)) {
    write_state_file(*path, full_state_text(*accepted));
  }
}

}  // namespace

platform::Window* main_window(platform::App& app) {
  return app.window(kMainWindowLabel);
}

platform::Result<platform::Window*> main_window_or_error(platform::App& app) {
  platform::Window* window = main_window(app);
  if (window == nullptr) return platform::Result<platform::Window*>::failure("no window");
  return window;
}

bool is_mini(const WindowMode& mode) {
  return mode.read().in_mini;
}

void emit_window_mode(platform::App& app, const WindowMode& mode) {
  app.emit(kWindowModeEvent, is_mini(mode) ? "mini" : "full");
}

void save_window_geometry(platform::App& app, WindowMode& mode, platform::Window& window) {
  if (is_mini(mode)) {
    save_mini_position(app, window);
  } else {
    save_full_bounds(app, mode, window);
  }
}

void enter_mini_mode(platform::App& app, WindowMode& mode, platform::Window& window, bool quick) {
  if (is_mini(mode)) {
    // Already mini: only the origin changes, so did_copy goes by the latest way in.
    mode.update([&](WindowModeInner& inner) { inner.from_tray = quick; });
    emit_window_mode(app, mode);
    return;
  }
  // Both states are left before saving because save_full_bounds skips a window that is still in
  // one of them.
  if (holds(window.is_fullscreen())) window.set_fullscreen(false);
  if (holds(window.is_maximized())) window.unmaximize();
  save_window_geometry(app, mode, window);

  // Read after the save, which may just have renewed it.
  const std::optional<Bounds> saved_full = mode.read().saved_full;
  mode.update([&](WindowModeInner& inner) {
    inner.in_mini = true;
    inner.from_tray = quick;
  });

  const Point position = choose_mini_position(app, window, saved_full);
  const platform::LogicalSize mini{kMiniWidth, kMiniHeight};
  // The size is set again last: some window managers resize while the
  // constraints change.
  window.set_min_size(mini);
  window.set_size(mini);
  window.set_position({position.x, position.y});
  window.set_max_size(mini);
  window.set_maximizable(false);
  window.set_always_on_top(true);
  window.set_size(mini);
  emit_window_mode(app, mode);
}

void enter_full_mode(platform::App& app, WindowMode& mode, platform::Window& window) {
  if (!is_mini(mode)) {
    emit_window_mode(app, mode);
    return;
  }
  save_window_geometry(app, mode, window);

  const std::optional<Bounds> saved_full = mode.read().saved_full;
  mode.update([](WindowModeInner& inner) {
    inner.in_mini = false;
    inner.from_tray = false;
  });

  window.set_always_on_top(false);
  // The mini limits are lifted before the size is set; otherwise the old maximum could hold the
  // window at 360 x 440.
  window.set_max_size(std::nullopt);
  window.set_maximizable(true);
  window.set_min_size(platform::LogicalSize{kFullMinWidth, kFullMinHeight});
  // Without remembered bounds no size or position is set, only the full-mode minimum above.
  if (saved_full) {
    window.set_size({saved_full->width, saved_full->height});
    window.set_position({saved_full->x, saved_full->y});
  }
  emit_window_mode(app, mode);
}

void schedule_placement_save(platform::App& app) {
  // Each call takes a new number, and a task whose number is no longer the latest gives up: of
  // three calls within the delay, only the third saves.
  const std::uint64_t number = ++app.state<WindowMode>().save_generation;
  app.run_detached(kPlacementSaveDelay, [&app, number] {
    auto& mode = app.state<WindowMode>();
    if (mode.save_generation.load() != number) return;
    if (platform::Window* window = main_window(app)) save_window_geometry(app, mode, *window);
  });
}

}  // namespace quillett::window_mode
