/*
 * Runs tasks on detached threads that share one queue with the pool object. spawn appends under
 * the mutex and wakes one worker; work takes from the front and runs the task with the mutex
 * released. The destructor only raises the stop flag and wakes everyone, so the queue has to
 * outlive the pool.
 */
#include "platform/gtk/worker_pool.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace quillett::platform::gtk {

struct WorkerPool::Queue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
};

WorkerPool::WorkerPool(unsigned threads) : queue_(std::make_shared<Queue>()) {
  if (threads == 0) threads = 1;
  for (unsigned k = 0; k < threads; ++k) {
    // The captured shared_ptr keeps the queue alive for a worker still busy after the pool is
    // gone.
    std::thread([queue = queue_] { work(queue); }).detach();
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
  }
  queue_->cv.notify_all();
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    if (queue_->stopping) return;
    queue_->tasks.push_back(std::move(task));
  }
  queue_->cv.notify_one();
}

void WorkerPool::work(const std::shared_ptr<Queue>& queue) {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue->mutex);
      queue->cv.wait(lock, [&] { return queue->stopping || !queue->tasks.empty(); });
      // Stopping wins over waiting tasks: those still queued are dropped, not run.
      if (queue->stopping) return;
      task = std::move(queue->tasks.front());
      queue->tasks.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "worker task failed: %s\n", e.what());
    }
  }
}

}  // namespace quillett::platform::gtk
