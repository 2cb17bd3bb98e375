#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace quillett::update {

// A text shared between threads.
class SharedText {
 public:
  std::string get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(std::string value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  std::string value_;
};

// Process-wide: the download link of the last update found (empty: none).
struct Updates {
  std::shared_ptr<SharedText> download_url = std::make_shared<SharedText>();
};

}  // namespace quillett::update
