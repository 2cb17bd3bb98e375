/*
 * Decides what happens to the main window when it is moved, closed or destroyed. A close request
 * saves the placement, then follows a snapshot of the Shell flags: the chosen close behaviour
 * normally, or the state of the flush pass once the program is exiting. A close goes ahead only
 * when the handler returns without calling keep_window.
 */
#include "shell/window_events.h"

#include "flush/flush.h"
#include "shell/lifecycle.h"
#include "shell/shell.h"
#include "window_mode/transitions.h"
#include "window_mode/window_mode.h"

namespace quillett::shell {

namespace {

void keep_window(const platform::WindowEvent& event) {
  if (event.prevent_close != nullptr) *event.prevent_close = true;
}

void on_close_requested(const MainWindowContext& context, const platform::WindowEvent& event) {
  platform::App& app = context.app;
  platform::Window& window = context.window;
  // Saved before the window is hidden or minimized below, while its geometry is still the one the
  // user left.
  window_mode::save_window_geometry(app, app.state<window_mode::WindowMode>(), window);

  // A copy, so no lock is held when quit_app changes the same flags further down.
  const ShellInner shell = app.state<Shell>().read();
  if (shell.exiting) {
    if (app.state<flush::Flush>().exit_ready.load()) return;  // the close goes ahead
    // The flush pass still needs the page, so the window goes out of sight but is not closed.
    window.hide();
    keep_window(event);
    return;
  }
  switch (shell.close_behavior) {
    case CloseBehavior::Quit:
      window.hide();
      keep_window(event);
      // This sets exiting, so a later close request takes the branch above and goes through once
      // exit_ready is set.
      quit_app(app);
      return;
    case CloseBehavior::Taskbar:
      window.minimize();
      break;
    case CloseBehavior::Tray:
      // The tray is asked at the moment of closing; hiding without a visible item would leave no
      // way back to the window.
      if (context.tray != nullptr && context.tray->host_available()) {
        window.hide();
      } else {
        window.minimize();
      }
      break;
  }
  keep_window(event);
}

}  // namespace

void on_main_window_event(const MainWindowContext& context, const platform::WindowEvent& event) {
  using Kind = platform::WindowEvent::Kind;
  switch (event.kind) {
    case Kind::Moved:
    case Kind::Resized:
      window_mode::schedule_placement_save(context.app);
      break;
    case Kind::CloseRequested:
      on_close_requested(context, event);
      break;
    case Kind::Destroyed:
      // Saved at once rather than scheduled, as the window is going away.
      window_mode::save_window_geometry(context.app, context.app.state<window_mode::WindowMode>(),
                                        context.window);
      break;
    case Kind::Focused:
    case Kind::Unfocused:
      break;
  }
}

void install_main_window_handler(platform::App& app, platform::Window& window,
                                 const platform::Tray* tray) {
  // The handler copies the context, but that holds references and a pointer: app, window and tray
  // must outlive it.
  window.set_event_handler(
      [context = MainWindowContext{app, window, tray}](const platform::WindowEvent& event) {
        on_main_window_event(context, event);
      });
}

}  // namespace quillett::shell
