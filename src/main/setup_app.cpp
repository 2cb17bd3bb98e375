#include "main/setup_app.h"

#include <chrono>
#include <string>

#include "main/bridge_script.h"
#include "shell/lifecycle.h"
#include "shell/summon.h"
#include "shell/window_events.h"
#include "window_mode/mode_commands.h"
#include "window_mode/placement.h"
#include "window_mode/state_files.h"
#include "window_mode/window_mode.h"

namespace quillett::main {

namespace {

// Not the name of the system we run on: the page selects its desktop branch by this word (the
// taskbar close choice, the platform-win32 styles), and that branch is the one this system
// builds, on Linux too. Another word would drop that close choice and those styles.
constexpr char kPlatformWord[] = "win32";
constexpr char kMainPage[] = "quillet://localhost/index.html";
constexpr std::chrono::milliseconds kFallbackShowDelay{4000};

std::optional<window_mode::Bounds> saved_full_bounds(platform::App& app) {
  auto path = window_mode::state_file_path(app, window_mode::kFullStateFile);
  if (!path) return std::nullopt;
  return window_mode::read_full_state(*path);
}

// The saved placement is judged against the monitors' work areas, which the
// window system answers through a window: so the window is created first
// (hidden, default size, centred) and moved to its saved place before it is
// ever shown.
void restore_saved_placement(platform::App& app, platform::Window& window) {
  auto saved = saved_full_bounds(app);
  if (!saved) return;
  auto accepted = window_mode::accept_saved_bounds(saved, window_mode::monitor_work_areas(window));
  if (!accepted) return;
  (void)window.set_size({accepted->width, accepted->height});
  (void)window.set_position({accepted->x, accepted->y});
}

}  // namespace

platform::WindowConfig main_window_config(platform::App& app) {
  platform::WindowConfig config;
  config.label = window_mode::kMainWindowLabel;
  config.url = kMainPage;
  config.title = app.config().display_name;
  config.init_script = bridge_script_for(kPlatformWord);
  config.visible = false;
  config.inner_size = {window_mode::kFullMinWidth, window_mode::kFullMinHeight};
  config.min_inner_size =
      platform::LogicalSize{window_mode::kFullMinWidth, window_mode::kFullMinHeight};
  return config;
}

platform::Status setup_app(platform::App& app) {
  auto created = app.create_window(main_window_config(app));
  if (!created) return platform::Status::failure(created.error());
  platform::Window& window = *created.value();
  restore_saved_placement(app, window);

  auto tray = app.create_tray(shell::make_tray_config(app));
  if (!tray) return platform::Status::failure(tray.error());

  app.set_session_event_handler(
      [&app](platform::SessionEvent event) { shell::on_session_event(app, event); });

  if (window_mode::started_hidden(app.args())) {
    // No window comes up to end the launch's feedback: end it here.
    app.finish_launch_feedback();
  } else {
    platform::App* running = &app;
    app.run_detached(kFallbackShowDelay, [running] {
      if (platform::Window* main = running->window(window_mode::kMainWindowLabel)) {
        (void)main->show();
      }
    });
  }

  shell::install_main_window_handler(app, window, tray.value());
  return platform::Status::ok();
}

platform::Status setup_app_shim(platform::App& app) {
  return setup_app(app);
}

}  // namespace quillett::main
