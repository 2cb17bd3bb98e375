#pragma once

#include "platform/app.h"
#include "platform/tray.h"
#include "platform/window.h"

namespace quillett::shell {

// What the main window's event handler works with.
struct MainWindowContext {
  platform::App& app;
  platform::Window& window;
  // Without a tray, or while no tray host shows it, "tray" acts as "taskbar"
  // so a closed window always stays reachable.
  const platform::Tray* tray = nullptr;
};

// Moves and resizes: debounced placement save. Close requested: saves the
// placement, then by the close behaviour hides, minimizes, or hides and
// quits, and keeps the window. While quitting or relaunching the close goes
// ahead once the flush pass is over; during the pass the window is only
// hidden, so the page can still answer. Destroyed: saves the placement.
void on_main_window_event(const MainWindowContext& context, const platform::WindowEvent& event);

// Registers on_main_window_event as the window's handler.
void install_main_window_handler(platform::App& app, platform::Window& window,
                                 const platform::Tray* tray);

}  // namespace quillett::shell
