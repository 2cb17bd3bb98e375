#include "main/setup_app.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "main/bridge_script.h"
#include "window_mode/window_mode.h"

namespace quillett::main {

namespace {

constexpr char kPlatformWord[] = "win32";
constexpr char kMainPage[] = "quillet://localhost/index.html";
constexpr auto kFallbackShowDelay = std::chrono::seconds(4);

bool started_hidden(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--hidden") != args.end();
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
  // The data folder exists from the start, also before any placement is saved.
  (void)app.data_dir();
  return config;
}

platform::Status setup_app(platform::App& app) {
  auto window = app.create_window(main_window_config(app));
  if (!window) return platform::Status::failure(window.error());

  if (!started_hidden(app.args())) {
    platform::App* running = &app;
    app.run_detached(
        std::chrono::duration_cast<std::chrono::milliseconds>(kFallbackShowDelay), [running] {
          if (platform::Window* main = running->window(window_mode::kMainWindowLabel)) {
            (void)main->show();
          }
        });
  }
  return platform::Status::ok();
}

platform::Status setup_app_shim(platform::App& app) {
  return setup_app(app);
}

}  // namespace quillett::main
