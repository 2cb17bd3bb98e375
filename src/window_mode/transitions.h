#pragma once

#include "platform/app.h"
#include "platform/result.h"
#include "platform/window.h"
#include "window_mode/window_mode.h"

namespace quillett::window_mode {

// The web-view window labelled "main", or nullptr.
platform::Window* main_window(platform::App& app);
// The same, or the error text "no window".
platform::Result<platform::Window*> main_window_or_error(platform::App& app);

bool is_mini(const WindowMode& mode);

// Sends quillet:window-mode ("mini" or "full", as the flags stand now).
void emit_window_mode(platform::App& app, const WindowMode& mode);

// Saves the placement of the mode the window is in: the mini position to
// mini-window-state.json, or (unless minimized, maximized or full screen) the
// full bounds to saved_full and window-state.json. Best effort.
void save_window_geometry(platform::App& app, WindowMode& mode, platform::Window& window);

// Makes the window the fixed, always-on-top mini window; quick marks it as
// summoned from the tray. Already mini: only from_tray changes.
void enter_mini_mode(platform::App& app, WindowMode& mode, platform::Window& window, bool quick);
// Back to the resizable full window at its last full bounds.
void enter_full_mode(platform::App& app, WindowMode& mode, platform::Window& window);

// After a move or resize: saves the placement 180 ms later unless another
// move or resize came in between.
void schedule_placement_save(platform::App& app);

}  // namespace quillett::window_mode
