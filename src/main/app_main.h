#pragma once

#include <optional>

#include "platform/app.h"
#include "platform/config.h"

namespace quillett::main {

// The program: assembles the application, builds the configuration on the
// context thread, hands both to the GTK shell and runs its loop. Ends the
// process with the loop's exit code, or at once on a start-up failure.
[[noreturn]] void app_main(int argc, char** argv);

// Steps 1 to 4 of the start-up: the plugins, the shared states, the command
// handler and the setup hook, in that order.
platform::AppBuilder assemble_app();

// Builds the configuration on a thread of its own with an 8 MiB stack and
// waits for it. A failure ends the process with its message on stderr.
platform::AppConfig build_config_on_context_thread();

}  // namespace quillett::main
