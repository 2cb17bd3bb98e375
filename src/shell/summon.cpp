/*
 * Brings the main window up or puts it away in answer to the tray, a second launch or a change of
 * tray host. Summoning goes through show_main_window, which settles the window mode before it
 * shows and focuses the window. make_tray_config wires the tray's callbacks to the handlers here.
 * Those callbacks hold the app by reference, so the app must outlive them.
 */
#include "shell/summon.h"

#include "shell/lifecycle.h"
#include "shell/shell.h"
#include "window_mode/mode_commands.h"
#include "window_mode/transitions.h"
#include "window_mode/window_mode.h"

namespace quillett::shell {

void show_main_window(platform::App& app, bool mini) {
  platform::Window* window = window_mode::main_window(app);
  if (window == nullptr) return;
  auto& mode = app.state<window_mode::WindowMode>();
  if (mini) {
    window_mode::enter_mini_mode(app, mode, *window, true);
  } else {
    window_mode::enter_full_mode(app, mode, *window);
  }
  // The mode is entered first, so a hidden window is already in it when it appears. A failed
  // reading counts as not minimized, and showing goes on.
  const auto minimized = window->is_minimized();
  if (minimized.is_ok() && minimized.value()) window->unminimize();
  window->show();
  window->set_focus();
  // Sent last, once the window has been asked to show and take focus.
  app.emit(kFocusSearchEvent, nullptr);
}

void on_tray_menu_event(platform::App& app, const std::string& item_id) {
  // An id other than these three, such as the separator's empty one, does nothing.
  if (item_id == "open") {
    show_main_window(app, false);
  } else if (item_id == "quick") {
    show_main_window(app, true);
  } else if (item_id == "quit") {
    quit_app(app);
  }
}

void on_tray_icon_event(platform::App& app, const platform::TrayIconEvent& event) {
  if (event.kind != platform::TrayIconEvent::Kind::Click ||
      event.button != platform::TrayIconEvent::Button::Left) {
    return;
  }
  if (platform::Window* window = window_mode::main_window(app)) {
    const auto visible = window->is_visible();
    // When visibility cannot be read the click summons the window, so a failure never hides it.
    if (visible.is_ok() && visible.value()) {
      window->hide();
      return;
    }
  }
  show_main_window(app, true);
}

void on_second_instance(platform::App& app, const std::vector<std::string>&, const std::string&) {
  show_main_window(app, false);
}

void on_tray_host_change(platform::App& app, bool available) {
  app.state<Shell>().update([available](ShellInner& shell) { shell.tray_host = available; });
  // The new state is recorded before this test, so Shell stays current even while exiting.
  if (available || app.state<Shell>().read().exiting) return;
  platform::Window* window = window_mode::main_window(app);
  if (window == nullptr) return;
  const auto visible = window->is_visible();
  // Acts only on a window known to be hidden; a failed reading leaves it alone.
  if (!visible.is_ok() || visible.value()) return;
  // A normal start shows its window itself, on page_ready or by the fallback.
  const auto shown = window->has_been_shown();
  if (!window_mode::started_hidden(app.args()) && !(shown.is_ok() && shown.value())) return;
  // Minimized before it is shown, so that it turns up in the taskbar instead of opening in front
  // of the user.
  window->minimize();
  window->show();
}

platform::TrayConfig make_tray_config(platform::App& app) {
  platform::TrayConfig config;
  config.id = "quillet";
  config.tooltip = app.config().display_name;
  // The ids must match those on_tray_menu_event compares with.
  config.menu = {
      {"quick", "快速搜索", false},
      {"open", "打开 Quillett", false},
      {"", "", true},
      {"quit", "退出", false},
  };
  config.menu_on_left_click = false;
  config.icon = app.config().default_window_icon;
  config.on_menu = [&app](const std::string& id) { on_tray_menu_event(app, id); };
  config.on_icon = [&app](const platform::TrayIconEvent& e) { on_tray_icon_event(app, e); };
  config.on_host_change = [&app](bool available) { on_tray_host_change(app, available); };
  return config;
}

}  // namespace quillett::shell
