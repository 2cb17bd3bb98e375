#pragma once

#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/tray.h"

namespace quillett::shell {

inline constexpr char kFocusSearchEvent[] = "quillet:focus-search";

// Brings the main window up (mini from the tray's quick item and icon, full
// otherwise): restores it if minimized, shows and focuses it, then sends
// quillet:focus-search. Without a main window nothing happens.
void show_main_window(platform::App& app, bool mini);

// Tray menu: "open" summons the full window, "quick" the mini one, "quit" quits.
void on_tray_menu_event(platform::App& app, const std::string& item_id);

// Left click (on release): hides a visible window (a minimized one counts as
// visible), otherwise summons the mini window. Other events are ignored.
void on_tray_icon_event(platform::App& app, const platform::TrayIconEvent& event);

// A second launch summons the full window; its arguments and folder are ignored.
void on_second_instance(platform::App& app, const std::vector<std::string>& args,
                        const std::string& cwd);

// Records whether a tray host shows the item, and keeps the window reachable
// without one: a hidden window (of a start
// at login, or hidden after it was shown) is shown iconified, so it sits in
// the taskbar. A window the start is still to show, and quitting, are left alone.
void on_tray_host_change(platform::App& app, bool available);

// The tray icon: tooltip, menu (quick search, open, separator, quit) and the
// two handlers above; a left click does not open the menu.
platform::TrayConfig make_tray_config(platform::App& app);

}  // namespace quillett::shell
