#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/config.h"
#include "platform/ipc.h"
#include "platform/result.h"
#include "platform/services.h"
#include "platform/session.h"
#include "platform/state_registry.h"
#include "platform/tray.h"
#include "platform/window.h"

namespace quillett::platform {

struct RunEvent {
  enum class Kind { Ready, ExitRequested, Exit };
  Kind kind = Kind::Ready;
  // ExitRequested only: the code asked for, and a flag the handler sets to
  // hold the exit back (the request can be repeated later).
  int exit_code = 0;
  bool* prevent_exit = nullptr;
};

// The exit code an exit request carries when it comes from request_restart.
inline constexpr int kRestartExitCode = std::numeric_limits<int>::max();

class App;

using RunEventHandler = std::function<void(App&, const RunEvent&)>;
using SetupHook = std::function<Status(App&)>;
// Second launch: its arguments (program path first) and working folder.
using SecondInstanceHandler =
    std::function<void(App&, const std::vector<std::string>& args, const std::string& cwd)>;
using EventListener = std::function<void(const nlohmann::json& payload)>;

// The running application as the program's code sees it.
class App {
 public:
  virtual ~App() = default;

  StateRegistry& states() { return states_; }
  template <class T>
  T& state() const {
    return states_.get<T>();
  }

  virtual const AppConfig& config() const = 0;
  // The process's command line, program path first.
  virtual const std::vector<std::string>& args() const = 0;
  // The per-user application data folder (created 0700 on first use).
  virtual Result<std::filesystem::path> data_dir() = 0;

  virtual Result<Window*> create_window(const WindowConfig& config) = 0;
  virtual Window* window(std::string_view label) = 0;
  virtual Result<Tray*> create_tray(TrayConfig config) = 0;
  virtual void set_session_event_handler(SessionEventHandler handler) = 0;

  // Sends an event to every page listener and every shell listener.
  virtual void emit(const std::string& event, const nlohmann::json& payload) = 0;
  virtual void listen(const std::string& event, EventListener listener) = 0;

  // Runs fn on the main thread (from any thread; returns at once).
  virtual void post(std::function<void()> fn) = 0;
  // Runs fn on a worker of the pool.
  virtual void spawn(std::function<void()> fn) = 0;
  virtual bool on_main_thread() const = 0;
  // Runs fn on a short-lived thread of its own once delay has passed: for
  // delays and waits that must hold neither the main thread nor a pool worker.
  // The thread is detached, so fn may only use what lives as long as the process.
  virtual void run_detached(std::chrono::milliseconds delay, std::function<void()> fn) {
    std::thread([delay, fn = std::move(fn)] {
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      fn();
    }).detach();
  }

  // Asks the event loop to end with code; the run-event handler may hold it back.
  virtual void request_exit(int code) = 0;
  // Ends the loop and, after the orderly shutdown, starts this executable
  // again with the same arguments.
  virtual void request_restart() = 0;

  // Ends the desktop's launch feedback of this start (a busy cursor, a
  // "starting" entry) when the start shows no window; showing one ends it too.
  virtual void finish_launch_feedback() {}

  virtual Clipboard& clipboard() = 0;
  virtual Opener& opener() = 0;
  virtual Autostart& autostart() = 0;
  virtual Credentials& credentials() = 0;

 protected:
  StateRegistry states_;
};

// What the program hands to a backend to build its application.
struct AppBuilder {
  SecondInstanceHandler on_second_instance;  // single-instance plugin
  std::vector<std::string> autostart_args;   // launch-at-login plugin
  bool opener = false;                       // opener plugin with its link-click script
  bool clipboard = false;                    // clipboard plugin
  StateRegistry states;
  CommandHandler command_handler;
  // How many body bytes the transport reads at most for a command; a body
  // past it reaches the command cut to that many bytes plus one. Unset: 256 MiB.
  std::function<std::size_t(std::string_view command)> body_limit;
  SetupHook setup;
};

}  // namespace quillett::platform
