#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"

namespace quillett::platform::gtk {

// Builds the application on GTK/WebKitGTK: initialises the plugins in order
// (a second launch hands its command line to the first instance and ends the
// process with code 0 here), then runs the setup hook once.
Result<std::unique_ptr<App>> build_app(AppBuilder builder, AppConfig config,
                                       std::vector<std::string> args);

// Runs the GTK main loop until the application exits; returns the exit code.
int run_app(App& app, RunEventHandler on_run_event);

}  // namespace quillett::platform::gtk
