/*
 * Simulates the application in memory, with queues that a test drains by hand in place of an event
 * loop. Commands enter through invoke and answer into a shared PendingReply, while posted work and
 * exit requests wait in the main queue for run_posted or pump_until. Pool and detached work goes
 * to queues of its own or to real threads, depending on the mode. One mutex guards the queues,
 * handlers and records; it is not recursive, so callbacks are copied or moved out and called after
 * it is released, which lets them call back into the app.
 */
#include "platform/fake/fake_app.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quillett::platform::fake {

bool PendingReply::handled() const {
  std::lock_guard lock(mutex_);
  return handled_;
}

std::optional<Reply> PendingReply::reply() const {
  std::lock_guard lock(mutex_);
  return reply_;
}

std::optional<Reply> PendingReply::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate makes this return at once when the answer is already there and ignores spurious
  // wake-ups. After a timeout the result is empty.
  answered_.wait_for(lock, timeout, [this] { return reply_.has_value(); });
  return reply_;
}

void PendingReply::set_handled(bool handled) {
  std::lock_guard lock(mutex_);
  handled_ = handled;
}

void PendingReply::answer(Reply reply) {
  {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  answered_.notify_all();
}

// The constructing thread becomes the main thread for on_main_thread, whichever thread later runs
// the queue.
FakeApp::FakeApp(std::vector<std::string> args, AppConfig config)
    : main_thread_(std::this_thread::get_id()),
      config_(std::move(config)),
      args_(std::move(args)) {}

FakeApp::~FakeApp() {
  // Real threads may still use the members, so they are joined before any member is destroyed.
  // Work still waiting in the manual queues is dropped without running.
  join_threads();
}

AppConfig FakeApp::default_config() {
  AppConfig config;
  config.display_name = "Quillett";
  config.identifier = "dev.quillett.desktop";
  config.origin = "quillet://localhost";
  return config;
}

Result<std::filesystem::path> FakeApp::data_dir() {
  std::optional<std::filesystem::path> dir;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    dir = data_dir_;
    error = data_dir_error_;
  }
  if (!dir) return Result<std::filesystem::path>::failure(error);
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return Result<std::filesystem::path>::failure(ec.message());
  // Replaces the whole mode, also on a folder that already existed, leaving access to the owner
  // alone.
  std::filesystem::permissions(*dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  return *dir;
}

Result<Window*> FakeApp::create_window(const WindowConfig& config) {
  std::lock_guard lock(mutex_);
  if (!window_error_.empty()) return Result<Window*>::failure(window_error_);
  // A destroyed window keeps its entry in the map, so its label stays in use and cannot be given
  // to a new window.
  if (windows_.count(config.label)) return Result<Window*>::failure("window label in use");
  auto window = std::make_unique<FakeWindow>(config);
  Window* raw = window.get();
  windows_.emplace(config.label, std::move(window));
  return raw;
}

Window* FakeApp::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end() || it->second->state().destroyed) return nullptr;
  return it->second.get();
}

Result<Tray*> FakeApp::create_tray(TrayConfig config) {
  std::lock_guard lock(mutex_);
  if (!tray_error_.empty()) return Result<Tray*>::failure(tray_error_);
  // A second tray replaces and destroys the first, which leaves pointers from the earlier call
  // dangling.
  tray_ = std::make_unique<FakeTray>(std::move(config));
  return static_cast<Tray*>(tray_.get());
}

void FakeApp::set_session_event_handler(SessionEventHandler handler) {
  std::lock_guard lock(mutex_);
  session_handler_ = std::move(handler);
}

void FakeApp::emit(const std::string& event, const nlohmann::json& payload) {
  std::vector<EventListener> listeners;
  {
    std::lock_guard lock(mutex_);
    // The event is recorded before its listeners run and even when there are none. Since the
    // listeners are copied, one added during this delivery is first called for the next event.
    emitted_.push_back({event, payload});
    auto it = listeners_.find(event);
    if (it != listeners_.end()) listeners = it->second;
  }
  for (const auto& listener : listeners) listener(payload);
}

void FakeApp::listen(const std::string& event, EventListener listener) {
  std::lock_guard lock(mutex_);
  listeners_[event].push_back(std::move(listener));
}

void FakeApp::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  posted_cv_.notify_all();
}

void FakeApp::start_real(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back(std::move(fn));
}

void FakeApp::spawn(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (mode_ == Threads::Manual) {
      spawned_.push_back(std::move(fn));
      return;
    }
  }
  // start_real locks mutex_ itself, so it must be called after the block above has released it.
  start_real(std::move(fn));
}

bool FakeApp::on_main_thread() const {
  return std::this_thread::get_id() == main_thread_;
}

void FakeApp::run_detached(std::chrono::milliseconds delay, std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (mode_ == Threads::Manual) {
      // In manual mode the delay is only recorded for pending_detached; running the task later
      // does not wait for it.
      detached_.emplace_back(delay, std::move(fn));
      return;
    }
  }
  start_real([delay, fn = std::move(fn)] {
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    fn();
  });
}

void FakeApp::request_exit(int code) {
  // The request is queued, so the handler runs when the main queue is next drained, not inside
  // this call.
  post([this, code] { deliver_exit_request(code); });
}

void FakeApp::request_restart() {
  post([this] { deliver_exit_request(kRestartExitCode); });
}

// Asks the handler first and, unless it sets prevented, records the exit and tells it again with
// an Exit event. A prevented request still shows in exit_requests, but one made after the exit is
// neither recorded nor delivered.
bool FakeApp::deliver_exit_request(int code) {
  RunEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (exited_) return false;
    exit_requests_.push_back(code);
    handler = run_handler_;
  }
  bool prevented = false;
  if (handler) handler(*this, RunEvent{RunEvent::Kind::ExitRequested, code, &prevented});
  if (prevented) return false;
  {
    std::lock_guard lock(mutex_);
    exited_ = true;
    restarted_ = code == kRestartExitCode;
    // A restart reports exit code 0 and sets restarted_ instead; request_exit(3) ends with the
    // code 3.
    exit_code_ = restarted_ ? 0 : code;
  }
  posted_cv_.notify_all();
  if (handler) handler(*this, RunEvent{RunEvent::Kind::Exit, exit_code_.value_or(0), nullptr});
  return true;
}

void FakeApp::set_data_dir(std::filesystem::path dir) {
  std::lock_guard lock(mutex_);
  data_dir_ = std::move(dir);
}

void FakeApp::fail_data_dir(std::string error) {
  std::lock_guard lock(mutex_);
  data_dir_.reset();
  data_dir_error_ = std::move(error);
}

FakeWindow& FakeApp::add_window(const std::string& label) {
  WindowConfig config;
  config.label = label;
  config.url = "quillet://localhost/index.html";
  config.title = config_.display_name;
  config.position = LogicalPoint{0, 0};
  auto created = create_window(config);
  // Creating fails when the label is taken, and the existing window is then returned. If it failed
  // through fail_create_window and no such window exists, at() throws.
  if (!created) {
    std::lock_guard lock(mutex_);
    return *windows_.at(label);
  }
  return static_cast<FakeWindow&>(*created.value());
}

FakeWindow* FakeApp::fake_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

FakeTray* FakeApp::tray() {
  std::lock_guard lock(mutex_);
  return tray_.get();
}

void FakeApp::fail_create_window(std::string error) {
  std::lock_guard lock(mutex_);
  window_error_ = std::move(error);
}

void FakeApp::fail_create_tray(std::string error) {
  std::lock_guard lock(mutex_);
  tray_error_ = std::move(error);
}

std::vector<EmittedEvent> FakeApp::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

std::vector<std::string> FakeApp::emitted_names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& e : emitted_) names.push_back(e.event);
  return names;
}

std::size_t FakeApp::count_emitted(std::string_view event) const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& e : emitted_) count += e.event == event ? 1 : 0;
  return count;
}

void FakeApp::clear_emitted() {
  std::lock_guard lock(mutex_);
  emitted_.clear();
}

void FakeApp::fire_session_event(SessionEvent event) {
  SessionEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = session_handler_;
  }
  if (handler) handler(event);
}

void FakeApp::set_run_event_handler(RunEventHandler handler) {
  std::lock_guard lock(mutex_);
  run_handler_ = std::move(handler);
}

std::vector<int> FakeApp::exit_requests() const {
  std::lock_guard lock(mutex_);
  return exit_requests_;
}

bool FakeApp::exited() const {
  std::lock_guard lock(mutex_);
  return exited_;
}

std::optional<int> FakeApp::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

bool FakeApp::restarted() const {
  std::lock_guard lock(mutex_);
  return restarted_;
}

// The queue must be one guarded by mutex_. The task is removed before it runs, so it may add to
// the same queue, and a draining loop then runs that work too.
bool FakeApp::run_one(std::deque<std::function<void()>>& queue) {
  std::function<void()> fn;
  {
    std::lock_guard lock(mutex_);
    if (queue.empty()) return false;
    fn = std::move(queue.front());
    queue.pop_front();
  }
  fn();
  return true;
}

std::size_t FakeApp::run_posted() {
  std::size_t count = 0;
  while (run_one(posted_)) ++count;
  return count;
}

bool FakeApp::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // done() may depend on other threads' work that posts nothing, so poll it.
  constexpr auto kSlice = std::chrono::milliseconds(2);
  while (true) {
    // Work runs before the first check, so even a zero timeout drains the queue once and tests
    // done(). The deadline is looked at only between rounds and does not interrupt a running task.
    run_posted();
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::unique_lock lock(mutex_);
    posted_cv_.wait_until(lock, std::min(deadline, now + kSlice),
                          [this] { return !posted_.empty(); });
  }
}

void FakeApp::set_threads(Threads mode) {
  std::lock_guard lock(mutex_);
  // Affects later calls only: work already queued still waits for run_spawned or
  // run_detached_tasks after a switch to real threads.
  mode_ = mode;
}

std::size_t FakeApp::pending_spawned() const {
  std::lock_guard lock(mutex_);
  return spawned_.size();
}

std::vector<std::chrono::milliseconds> FakeApp::pending_detached() const {
  std::lock_guard lock(mutex_);
  std::vector<std::chrono::milliseconds> delays;
  for (const auto& task : detached_) delays.push_back(task.first);
  return delays;
}

std::size_t FakeApp::run_spawned() {
  std::size_t count = 0;
  while (run_one(spawned_)) ++count;
  return count;
}

std::size_t FakeApp::run_detached_tasks() {
  std::size_t count = 0;
  while (run_next_detached()) ++count;
  return count;
}

bool FakeApp::run_next_detached() {
  std::function<void()> fn;
  {
    std::lock_guard lock(mutex_);
    if (detached_.empty()) return false;
    fn = std::move(detached_.front().second);
    detached_.pop_front();
  }
  fn();
  return true;
}

void FakeApp::join_threads() {
  while (true) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      // The threads are joined outside the lock because they may need it to finish. They may also
      // start more threads meanwhile, so the loop repeats until none are left. Calling this from
      // one of those threads would make it join itself.
      threads.swap(threads_);
    }
    if (threads.empty()) return;
    for (auto& thread : threads) thread.join();
  }
}

void FakeApp::set_command_handler(CommandHandler handler) {
  std::lock_guard lock(mutex_);
  command_handler_ = std::move(handler);
}

std::shared_ptr<PendingReply> FakeApp::invoke(const std::string& name, InvokeBody body,
                                              Headers headers, std::string window_label) {
  auto pending = std::make_shared<PendingReply>();
  CommandHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = command_handler_;
  }
  // The responder shares ownership of the pending reply, so a command may answer after invoke has
  // returned, even if the test has dropped its pointer.
  IncomingCommand command{name, std::move(body), std::move(headers), std::move(window_label),
                          Responder([pending](Reply reply) { pending->answer(std::move(reply)); })};
  // Set once the handler returns, so a reply can be present before handled() turns true. Without a
  // handler it stays false.
  pending->set_handled(handler && handler(*this, command));
  return pending;
}

}  // namespace quillett::platform::fake
