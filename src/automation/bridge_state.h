#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace quillett::automation {

// Sending side of a one-shot reply slot; the waiting source keeps the future.
using ReplySlot = std::promise<nlohmann::json>;

// Requests waiting for the page's answer, by request id.
struct WaitingReplies {
  std::mutex mutex;
  std::map<std::string, ReplySlot> slots;
};

// Process-wide state of the automation channel. Every field is a shared
// handle, so a source of requests can keep its own copy.
struct Bridge {
  std::shared_ptr<std::atomic<bool>> listener_ready = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint64_t>> request_counter =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<WaitingReplies> waiting_replies = std::make_shared<WaitingReplies>();
};

}  // namespace quillett::automation
