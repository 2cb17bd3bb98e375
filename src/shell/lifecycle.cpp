/*
 * Ends or restarts the program, saving the main window's placement on the way. Quitting asks for
 * the exit directly, while a relaunch and session events other than Terminate go through the flush
 * code first.
 */
#include "shell/lifecycle.h"

#include "flush/handshake.h"
#include "shell/shell.h"
#include "window_mode/transitions.h"
#include "window_mode/window_mode.h"

namespace quillett::shell {

namespace {

// Marks the program as exiting; false when it already was.
bool begin_exit(platform::App& app) {
  // Reading and setting the flag in one update lets just one caller see it unset.
  bool already = false;
  app.state<Shell>().update([&](ShellInner& inner) {
    already = inner.exiting;
    inner.exiting = true;
  });
  return !already;
}

void save_main_window_placement(platform::App& app) {
  if (platform::Window* window = window_mode::main_window(app)) {
    window_mode::save_window_geometry(app, app.state<window_mode::WindowMode>(), *window);
  }
}

}  // namespace

void quit_app(platform::App& app) {
  // The result is ignored: a quit goes ahead even when a relaunch has already set the flag.
  begin_exit(app);
  save_main_window_placement(app);
  app.request_exit(0);
}

void relaunch_app(platform::App& app) {
  if (!begin_exit(app)) return;
  save_main_window_placement(app);
  flush::start_flush_then_restart(app);
}

void on_session_event(platform::App& app, platform::SessionEvent event) {
  if (event == platform::SessionEvent::Terminate) {
    quit_app(app);
  } else {
    flush::start_flush_on_session_event(app);
  }
}

}  // namespace quillett::shell
