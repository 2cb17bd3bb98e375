#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillett::flush {

inline constexpr std::chrono::milliseconds kFlushWaitLimit{1500};
inline constexpr char kFlushEvent[] = "quillet:flush";

// Process-wide state of the save-before-exit handshake with the page.
struct Flush {
  explicit Flush(std::chrono::milliseconds limit = kFlushWaitLimit) : wait_limit(limit) {}

  // Cleared before the page is asked to save, set when it answers; guarded by mutex.
  std::mutex mutex;
  bool page_flushed = false;
  std::condition_variable page_flushed_cv;
  // Set after the exit or relaunch flush pass; the exit request then goes through.
  std::atomic<bool> exit_ready{false};
  // How long a pass waits for the page's answer.
  const std::chrono::milliseconds wait_limit;
};

}  // namespace quillett::flush
