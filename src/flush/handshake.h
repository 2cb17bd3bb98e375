#pragma once

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::flush {

// Asks the page to save (quillet:flush) and waits for flush_done, at most the
// Flush state's wait limit; reaching it is silent. Returns at once without a
// main window. Blocks: never call it on the main thread.
void flush_and_wait(platform::App& app);

// Command body (runs on a worker): the page has saved; wakes every waiting pass.
platform::Reply flush_done(platform::App& app);

// Thread bodies; each runs one flush pass first.
// Then lets the exit through and asks the loop to end with code 0.
void flush_then_exit(platform::App& app);
// Then lets the exit through, saves the placement and restarts the program.
void flush_then_restart(platform::App& app);
// Nothing more: the session ends, the machine suspends or the session locks.
void flush_on_session_event(platform::App& app);

// Start the bodies above on threads of their own.
void start_flush_then_exit(platform::App& app);
void start_flush_then_restart(platform::App& app);
void start_flush_on_session_event(platform::App& app);

// Run-event handler: the first exit request is held back while a flush pass
// runs; once the pass has set exit_ready, the request goes through and the
// main window's placement is saved.
void on_run_event(platform::App& app, const platform::RunEvent& event);

}  // namespace quillett::flush
