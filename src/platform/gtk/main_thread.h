#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace quillett::platform::gtk {

// Marks the calling thread as the one that runs the GLib main context.
void adopt_main_thread();
bool is_main_thread();

// Queues fn on the default main context; never runs it inline.
void post_to_main(std::function<void()> fn);

// After the loop has ended, calls from other threads no longer wait for it.
void mark_main_loop_stopped();

// Runs fn on the main thread: directly when already there, otherwise queued
// and waited for. False when the main loop is gone and fn never ran.
bool run_on_main_and_wait(const std::function<void()>& fn);

// Same, for a call that answers a value; `stopped` when the loop is gone.
template <class R, class F>
R call_on_main(F&& fn, R stopped) {
  if (is_main_thread()) return fn();
  std::optional<R> result;
  if (!run_on_main_and_wait([&] { result.emplace(fn()); }) || !result) return stopped;
  return std::move(*result);
}

}  // namespace quillett::platform::gtk
