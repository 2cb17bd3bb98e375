#pragma once

#include <functional>

namespace quillett::platform {

// Moments at which the page should save: the desktop session ends, the
// machine suspends or shuts down, the session locks. Terminate is a signal
// (SIGTERM, SIGHUP, SIGINT) asking the process to quit.
enum class SessionEvent { QueryEnd, Suspend, Shutdown, Lock, Terminate };

using SessionEventHandler = std::function<void(SessionEvent)>;  // main thread

}  // namespace quillett::platform
