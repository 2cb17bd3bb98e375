#pragma once

#include <optional>

namespace quillett::platform::gtk {

// The desktop's colour-scheme preference: the Settings portal's
// org.freedesktop.appearance color-scheme on the session bus, else GNOME's
// org.gnome.desktop.interface color-scheme where that schema is installed.
// While the window theme is "system", GTK's prefer-dark setting (and with it
// the page's prefers-color-scheme) follows the preference and its changes.
// Main thread only.
void follow_desktop_theme(bool follow);

// Sets GTK's prefer-dark setting. Any set restyles every widget and the web view, even to
// the value it has, so a set that changes nothing is skipped. Main thread only.
void set_prefer_dark(bool dark);

// The last preference read: true dark, false light, none when no source answered.
std::optional<bool> desktop_prefers_dark();

// The portal's value (0 no preference, 1 dark, 2 light) or GNOME's word, as a choice.
std::optional<bool> portal_scheme_is_dark(unsigned value);
std::optional<bool> gnome_scheme_is_dark(const char* value);

}  // namespace quillett::platform::gtk
