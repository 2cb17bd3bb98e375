#pragma once

#include <optional>

#include "platform/app.h"
#include "platform/window.h"

namespace quillett::main {

// Creates what the user sees before the page loads: the `main` window with
// the bridge script, hidden at its saved or default place, and the fallback
// that shows it 4 s later unless started with --hidden.
platform::Status setup_app(platform::App& app);

// The entry the shell calls; forwards to setup_app.
platform::Status setup_app_shim(platform::App& app);

// The description of the main window: label, page, title, bridge script, size
// limits, and the placement (saved bounds when accepted, else centred).
platform::WindowConfig main_window_config(platform::App& app);

}  // namespace quillett::main
