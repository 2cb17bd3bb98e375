/*
 * Lets any thread hand work to the thread that runs the GLib main context, with or without waiting
 * for it. adopt_main_thread must run on that thread first, since the comparisons with
 * main_thread_id rest on it. A waiting caller shares a PendingCall with the queued closure, and
 * its mutex decides whether the call starts or is abandoned.
 */
#include "platform/gtk/main_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <glib.h>

namespace quillett::platform::gtk {

namespace {

std::thread::id main_thread_id;
std::atomic<bool> loop_stopped{false};

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

// One waited-for call. The caller may give up only while the call has not
// started, so fn never outlives the caller's frame.
struct PendingCall {
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false;
  bool done = false;
  bool abandoned = false;
};

}  // namespace

void adopt_main_thread() {
  main_thread_id = std::this_thread::get_id();
  loop_stopped = false;
}

bool is_main_thread() {
  return std::this_thread::get_id() == main_thread_id;
}

void post_to_main(std::function<void()> fn) {
  auto* data = new std::function<void()>(std::move(fn));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, data, free_posted);
}

void mark_main_loop_stopped() {
  loop_stopped = true;
}

bool run_on_main_and_wait(const std::function<void()>& fn) {
  if (is_main_thread()) {
    fn();
    return true;
  }
  if (loop_stopped) return false;
  auto call = std::make_shared<PendingCall>();
  post_to_main([call, &fn] {
    {
      std::lock_guard lock(call->mutex);
      // An abandoned call must not touch fn: it is a reference into a caller that has already
      // returned.
      if (call->abandoned) return;
      call->started = true;
    }
    fn();
    std::lock_guard lock(call->mutex);
    call->done = true;
    call->cv.notify_all();
  });
  std::unique_lock lock(call->mutex);
  while (!call->done) {
    call->cv.wait_for(lock, std::chrono::milliseconds(100));
    // Stopping the loop does not signal cv, so the flag is polled every 100 ms. A call that has
    // started is waited for to its end.
    if (!call->done && !call->started && loop_stopped) {
      call->abandoned = true;
      return false;
    }
  }
  return true;
}

}  // namespace quillett::platform::gtk
