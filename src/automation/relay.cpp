/*
 * Passes the page's automation signals to native code: one call marks the listener as ready, the
 * other fulfils the promise stored under a request id, which wakes whoever waits on its future.
 */
#include "automation/relay.h"

#include <mutex>
#include <utility>

namespace quillett::automation {

platform::Reply automation_ready(Bridge& bridge) {
  bridge.listener_ready->exchange(true, std::memory_order_seq_cst);
  return platform::Reply::of_null();
}

platform::Reply automation_response(Bridge& bridge, const std::string& request_id,
                                    nlohmann::json response) {
  WaitingReplies& waiting = *bridge.waiting_replies;
  std::lock_guard lock(waiting.mutex);
  auto entry = waiting.slots.find(request_id);
  if (entry != waiting.slots.end()) {
    ReplySlot slot = std::move(entry->second);
    // Erased under the lock, so a repeated answer finds no slot; fulfilling a promise twice would
    // throw.
    waiting.slots.erase(entry);
    // A waiting side that has gone leaves the value unread; that is harmless.
    slot.set_value(std::move(response));
  }
  return platform::Reply::of_null();
}

}  // namespace quillett::automation
