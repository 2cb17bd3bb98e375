#pragma once

#include "platform/app.h"
#include "platform/session.h"

namespace quillett::shell {

// Sets exiting, saves the placement and asks the loop to exit with code 0;
// the exit is then held back for one flush pass.
void quit_app(platform::App& app);

// Sets exiting, saves the placement and starts the flush-then-restart thread.
// Does nothing while the program is already quitting or relaunching.
void relaunch_app(platform::App& app);

// Session end, suspend, shutdown and lock run a flush pass; a termination
// signal quits.
void on_session_event(platform::App& app, platform::SessionEvent event);

}  // namespace quillett::shell
