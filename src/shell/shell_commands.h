#pragma once

#include <string>

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::shell {

// Page commands (main thread). Each takes its decoded arguments.

// "tray", "taskbar" or "quit"; other words change nothing. null.
platform::Reply set_close_behavior(platform::App& app, const std::string& behavior);
// "hotkey", "always" or "never"; other words change nothing. null.
platform::Reply set_mini_hide_policy(platform::App& app, const std::string& policy);
// Flushes and restarts the program with this run's arguments. null at once.
platform::Reply relaunch(platform::App& app);
// Whether launch at login is on; false when that cannot be read.
platform::Reply get_launch_at_login(platform::App& app);
// Turns launch at login on or off; the state read back, or the error text of
// turning it on or off.
platform::Reply set_launch_at_login(platform::App& app, bool enabled);
// Creates the data folder and opens it in the file manager; its path, or the
// first failing step's error text.
platform::Reply open_data_folder(platform::App& app);

}  // namespace quillett::shell
