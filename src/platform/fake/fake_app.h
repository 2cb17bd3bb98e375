#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app.h"
#include "platform/fake/fake_services.h"
#include "platform/fake/fake_window.h"

namespace quillett::platform::fake {

struct EmittedEvent {
  std::string event;
  nlohmann::json payload;
};

// The answer to one call made through FakeApp::invoke; filled from whichever
// thread the command answers on.
class PendingReply {
 public:
  bool handled() const;
  std::optional<Reply> reply() const;
  // Waits for the answer (it does not run queued work itself).
  std::optional<Reply> wait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  friend class FakeApp;
  void set_handled(bool handled);
  void answer(Reply reply);

  mutable std::mutex mutex_;
  mutable std::condition_variable answered_;
  bool handled_ = false;
  std::optional<Reply> reply_;
};

// An in-memory application for tests. The test's thread is the main thread:
// work posted to it waits in a queue until the test runs it (run_posted,
// pump_until). Pool work (spawn) and detached threads (run_detached) either
// wait in queues for the test to run them in order (Threads::Manual, the
// default) or run on real threads that the destructor joins (Threads::Real).
// Exit and restart requests travel through the main queue to the run-event
// handler, which may hold them back, as in the real loop.
class FakeApp : public App {
 public:
  enum class Threads { Manual, Real };

  explicit FakeApp(std::vector<std::string> args = {"quillett"},
                   AppConfig config = default_config());
  ~FakeApp() override;
  FakeApp(const FakeApp&) = delete;
  FakeApp& operator=(const FakeApp&) = delete;

  // Display name "Quillett", identifier "dev.quillett.desktop", origin quillet://localhost.
  static AppConfig default_config();

  // --- App ---
  const AppConfig& config() const override { return config_; }
  const std::vector<std::string>& args() const override { return args_; }
  Result<std::filesystem::path> data_dir() override;
  Result<Window*> create_window(const WindowConfig& config) override;
  Window* window(std::string_view label) override;
  Result<Tray*> create_tray(TrayConfig config) override;
  void set_session_event_handler(SessionEventHandler handler) override;
  void emit(const std::string& event, const nlohmann::json& payload) override;
  void listen(const std::string& event, EventListener listener) override;
  void post(std::function<void()> fn) override;
  void spawn(std::function<void()> fn) override;
  bool on_main_thread() const override;
  void run_detached(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void request_exit(int code) override;
  void request_restart() override;
  Clipboard& clipboard() override { return clipboard_; }
  Opener& opener() override { return opener_; }
  Autostart& autostart() override { return autostart_; }
  Credentials& credentials() override { return credentials_; }

  // --- data folder ---
  // Unset, data_dir() fails with "no data folder"; set, it is created 0700.
  void set_data_dir(std::filesystem::path dir);
  void fail_data_dir(std::string error);

  // --- windows and tray ---
  // Creates a hidden window labelled `label` (680 x 620 at 0,0, scale 1).
  FakeWindow& add_window(const std::string& label = "main");
  // The window by label, destroyed ones included (window() skips those).
  FakeWindow* fake_window(std::string_view label);
  FakeTray* tray();
  void fail_create_window(std::string error);  // empty: creating works again
  void fail_create_tray(std::string error);

  FakeClipboard& fake_clipboard() { return clipboard_; }
  FakeOpener& fake_opener() { return opener_; }
  FakeAutostart& fake_autostart() { return autostart_; }
  FakeCredentials& fake_credentials() { return credentials_; }

  // --- events ---
  std::vector<EmittedEvent> emitted() const;
  std::vector<std::string> emitted_names() const;
  std::size_t count_emitted(std::string_view event) const;
  void clear_emitted();
  void fire_session_event(SessionEvent event);

  // --- run loop ---
  void set_run_event_handler(RunEventHandler handler);
  // Delivers one exit request to the handler now; true when it passed.
  bool deliver_exit_request(int code);
  std::vector<int> exit_requests() const;  // every code delivered, in order
  bool exited() const;
  std::optional<int> exit_code() const;
  bool restarted() const;

  // Runs queued main-thread work (and what it posts) on the calling thread.
  std::size_t run_posted();
  // Runs main-thread work as it arrives until done() holds or the time is up.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // --- workers and detached threads ---
  void set_threads(Threads mode);
  std::size_t pending_spawned() const;
  // Delays of the detached tasks waiting to run, in the order they were started.
  std::vector<std::chrono::milliseconds> pending_detached() const;
  // Run queued work (Manual mode) on the calling thread, oldest first, until
  // none is left (work they queue included); return how many ran.
  std::size_t run_spawned();
  std::size_t run_detached_tasks();
  // Runs only the oldest waiting detached task; false when none waits.
  bool run_next_detached();
  // Waits for every real thread started so far.
  void join_threads();

  // --- page calls ---
  void set_command_handler(CommandHandler handler);
  // Calls the command handler as the page's request would.
  std::shared_ptr<PendingReply> invoke(
      const std::string& name, InvokeBody body = InvokeBody::from_json(nlohmann::json::object()),
      Headers headers = {}, std::string window_label = "main");

 private:
  void start_real(std::function<void()> fn);
  // Pops and runs the front of the queue outside the lock; false when empty.
  bool run_one(std::deque<std::function<void()>>& queue);

  const std::thread::id main_thread_;
  AppConfig config_;
  std::vector<std::string> args_;

  mutable std::mutex mutex_;
  std::condition_variable posted_cv_;
  std::optional<std::filesystem::path> data_dir_;
  std::string data_dir_error_ = "no data folder";
  std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
  std::unique_ptr<FakeTray> tray_;
  std::string window_error_;
  std::string tray_error_;
  SessionEventHandler session_handler_;
  RunEventHandler run_handler_;
  CommandHandler command_handler_;
  std::map<std::string, std::vector<EventListener>, std::less<>> listeners_;
  std::vector<EmittedEvent> emitted_;
  std::deque<std::function<void()>> posted_;
  std::deque<std::function<void()>> spawned_;
  std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> detached_;
  std::vector<std::thread> threads_;
  Threads mode_ = Threads::Manual;
  std::vector<int> exit_requests_;
  bool exited_ = false;
  std::optional<int> exit_code_;
  bool restarted_ = false;

  FakeClipboard clipboard_;
  FakeOpener opener_;
  FakeAutostart autostart_;
  FakeCredentials credentials_;
};

}  // namespace quillett::platform::fake
