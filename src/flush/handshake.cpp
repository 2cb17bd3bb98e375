/*
 * Gives the page a bounded time to save before the program exits or restarts, or when the session
 * changes. A pass clears a flag, emits the event and sleeps until flush_done sets the flag or the
 * limit runs out. The start functions run passes on detached threads, which leaves the main thread
 * free while they wait.
 */
#include "flush/handshake.h"

#include <chrono>
#include <mutex>

#include "flush/flush.h"
#include "window_mode/transitions.h"
#include "window_mode/window_mode.h"

namespace quillett::flush {

namespace {

void save_main_window_placement(platform::App& app) {
  if (platform::Window* window = window_mode::main_window(app)) {
    window_mode::save_window_geometry(app, app.state<window_mode::WindowMode>(), *window);
  }
}

}  // namespace

void flush_and_wait(platform::App& app) {
  Flush& flush = app.state<Flush>();
  {
    // Must come before the emit: clearing afterwards could wipe out a quick answer, and the pass
    // would then wait out the whole limit.
    std::lock_guard lock(flush.mutex);
    flush.page_flushed = false;
  }
  if (window_mode::main_window(app) == nullptr) return;
  app.emit(kFlushEvent, nullptr);

  std::unique_lock lock(flush.mutex);
  const auto start = std::chrono::steady_clock::now();
  // The flag is tested again after each wake, since a condition variable can wake without a
  // notice. Each wait covers only the time left: a wake after 400 ms of 1500 leaves 1100.
  while (!flush.page_flushed) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed >= flush.wait_limit) break;
    flush.page_flushed_cv.wait_for(lock, flush.wait_limit - elapsed);
  }
}

platform::Reply flush_done(platform::App& app) {
  Flush& flush = app.state<Flush>();
  {
    std::lock_guard lock(flush.mutex);
    flush.page_flushed = true;
  }
  flush.page_flushed_cv.notify_all();
  return platform::Reply::of_null();
}

void flush_then_exit(platform::App& app) {
  flush_and_wait(app);
  // Set before the exit is requested; otherwise on_run_event would hold that request back and
  // start another pass.
  app.state<Flush>().exit_ready = true;
  app.request_exit(0);
}

void flush_then_restart(platform::App& app) {
  flush_and_wait(app);
  app.state<Flush>().exit_ready = true;
  save_main_window_placement(app);
  app.request_restart();
}

void flush_on_session_event(platform::App& app) {
  flush_and_wait(app);
}

void start_flush_then_exit(platform::App& app) {
  // The lambda keeps a reference, so the app must outlive the detached task.
  app.run_detached(std::chrono::milliseconds(0), [&app] { flush_then_exit(app); });
}

void start_flush_then_restart(platform::App& app) {
  app.run_detached(std::chrono::milliseconds(0), [&app] { flush_then_restart(app); });
}

void start_flush_on_session_event(platform::App& app) {
  app.run_detached(std::chrono::milliseconds(0), [&app] { flush_on_session_event(app); });
}

void on_run_event(platform::App& app, const platform::RunEvent& event) {
  if (event.kind != platform::RunEvent::Kind::ExitRequested) return;
  // The restart path has run its own flush pass already.
  const bool can_go = app.state<Flush>().exit_ready.load() ||
                      event.exit_code == platform::kRestartExitCode ||
                      event.prevent_exit == nullptr;
  // A null prevent_exit leaves no means of holding the request, so it goes through; the same test
  // protects the write below.
  if (can_go) {
    save_main_window_placement(app);
    return;
  }
  *event.prevent_exit = true;
  start_flush_then_exit(app);
}

}  // namespace quillett::flush
