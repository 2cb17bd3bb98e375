/*
 * Answers the page's window commands by finding the main window or the shared mode state, and
 * leaves the switching between modes to the transition functions. Most of the work is done before
 * the reply; only the hiding after a copy runs later, as a delayed task that looks the window up
 * afresh.
 */
#include "window_mode/mode_commands.h"

#include <algorithm>
#include <optional>

#include "shell/shell.h"
#include "window_mode/transitions.h"
#include "window_mode/window_mode.h"

namespace quillett::window_mode {

namespace {

platform::Reply reply_of(const platform::Status& status) {
  return status ? platform::Reply::of_null() : platform::Reply::of_error(status.error());
}

std::optional<platform::WindowTheme> theme_from_word(const std::string& word) {
  if (word == "light") return platform::WindowTheme::Light;
  if (word == "dark") return platform::WindowTheme::Dark;
  if (word == "system") return platform::WindowTheme::System;
  return std::nullopt;
}

// Policy Never and full mode are ruled out first. Always then hides in any case, and any other
// policy only when the mini window's latest entry was marked as from the tray.
bool hides_after_copy(shell::MiniHidePolicy policy, const WindowModeInner& inner) {
  if (policy == shell::MiniHidePolicy::Never || !inner.in_mini) return false;
  return policy == shell::MiniHidePolicy::Always || inner.from_tray;
}

}  // namespace

bool started_hidden(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--hidden") != args.end();
}

platform::Reply set_window_mode(platform::App& app, const std::string& mode) {
  auto window = main_window_or_error(app);
  if (!window) return platform::Reply::of_error(window.error());
  auto& state = app.state<WindowMode>();
  if (mode == "mini") {
    // The false clears the tray mark even if the window is already mini, so after a copy only the
    // Always policy hides it.
    enter_mini_mode(app, state, *window.value(), false);
  } else {
    enter_full_mode(app, state, *window.value());
  }
  return platform::Reply::of_null();
}

platform::Reply get_window_mode(platform::App& app) {
  return platform::Reply::of_json(is_mini(app.state<WindowMode>()) ? "mini" : "full");
}

platform::Reply set_theme(platform::App& app, const std::string& theme) {
  // Looked up before the word is checked, so an unknown word without a window still answers "no
  // window".
  auto window = main_window_or_error(app);
  if (!window) return platform::Reply::of_error(window.error());
  auto chosen = theme_from_word(theme);
  if (!chosen) return platform::Reply::of_null();
  return reply_of(window.value()->set_theme(*chosen));
}

platform::Reply page_ready(platform::App& app) {
  auto window = main_window_or_error(app);
  if (!window) return platform::Reply::of_error(window.error());
  if (started_hidden(app.args())) return platform::Reply::of_null();
  return reply_of(window.value()->show());
}

platform::Reply did_copy(platform::App& app) {
  const auto policy = app.state<shell::Shell>().read().mini_hide_policy;
  // A copy of the state at the moment of the copy, which decides whether a task is started at all.
  const WindowModeInner inner = app.state<WindowMode>().read();
  if (hides_after_copy(policy, inner)) {
    // The task keeps a reference to the app, which therefore has to outlive the delay.
    app.run_detached(kHideAfterCopyDelay, [&app] {
      // The mode is not looked at again: a window back in full mode hides too.
      platform::Window* window = main_window(app);
      if (window == nullptr) return;
      // Without a tray host nothing could bring a hidden window back: it goes to the taskbar.
      if (app.state<shell::Shell>().read().tray_host) {
        window->hide();
      } else {
        window->minimize();
      }
    });
  }
  return platform::Reply::of_null();
}

}  // namespace quillett::window_mode
