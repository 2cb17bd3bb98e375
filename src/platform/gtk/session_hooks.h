#pragma once

#include <memory>
#include <string>

#include "platform/session.h"

namespace quillett::platform::gtk {

// Live subscriptions to the desktop's session moments; dropping it ends them.
class SessionHooks {
 public:
  virtual ~SessionHooks() = default;
};

// Delivers, on the caller's (main) thread:
//   QueryEnd   the session manager's QueryEndSession / EndSession (answered
//              at once with consent: the end of the session is never held up);
//   Suspend    logind PrepareForSleep(true);
//   Shutdown   logind PrepareForShutdown(true);
//   Lock       the current logind session's Lock, or a screensaver's
//              ActiveChanged(true);
//   Terminate  SIGTERM, SIGHUP, SIGINT.
// The system bus is found through DBUS_SYSTEM_BUS_ADDRESS when it is set. A
// bus or service that is missing is skipped without an error. app_id names
// the program to the session manager.
std::unique_ptr<SessionHooks> start_session_hooks(SessionEventHandler handler,
                                                  const std::string& app_id);

// Catches SIGTERM, SIGHUP and SIGINT before the session hooks exist; the first
// session hooks started afterwards take them over and deliver one Terminate
// for any that arrived in between. Call on the main thread.
void hold_early_quit_signals();

}  // namespace quillett::platform::gtk
