#pragma once

#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::window_mode {

// True when one of the arguments (program path included) is exactly "--hidden".
bool started_hidden(const std::vector<std::string>& args);

// Page commands (main thread). Each takes its decoded arguments.

// "mini": mini mode as asked by the page; any other text: full mode.
// null, or "no window".
platform::Reply set_window_mode(platform::App& app, const std::string& mode);
// "mini" or "full".
platform::Reply get_window_mode(platform::App& app);
// "light", "dark" or "system"; other words change nothing. null, "no window",
// or the window's error text.
platform::Reply set_theme(platform::App& app, const std::string& theme);
// Shows the window unless started hidden. null, "no window", or the error text.
platform::Reply page_ready(platform::App& app);
// Hides the mini window 1.2 s later when the mini-hide policy asks for it (iconifies it
// while no tray host shows the tray item); null at once.
platform::Reply did_copy(platform::App& app);

}  // namespace quillett::window_mode
