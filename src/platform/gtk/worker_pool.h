#pragma once

#include <functional>
#include <memory>

namespace quillett::platform::gtk {

// A fixed set of worker threads taking tasks in order of arrival.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  // Stops taking tasks; busy workers finish on their own (they may be waiting
  // for a main loop that has already ended, so they are never joined).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void spawn(std::function<void()> task);

 private:
  struct Queue;
  static void work(const std::shared_ptr<Queue>& queue);
  std::shared_ptr<Queue> queue_;
};

}  // namespace quillett::platform::gtk
