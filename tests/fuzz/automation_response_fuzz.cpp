// The page's answer to an automation request, through the real command. The
// first line lists the ids waiting (comma separated; "~" first: its waiter
// has gone), the rest is the request body as the page sends it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "automation/bridge_state.h"
#include "fuzz_check.h"
#include "main/command_args.h"
#include "main/dispatch_command.h"
#include "platform/fake/fake_app.h"
#include "platform/request_body.h"

namespace {

using namespace quillett;
using namespace std::chrono_literals;
using nlohmann::json;
using platform::InvokeBody;
using platform::Reply;

struct Relay {
  Relay() {
    app.states().manage(bridge);
    app.set_command_handler([](platform::App& app, platform::IncomingCommand& command) {
      return main::dispatch_with(main::program_commands(), app, command);
    });
  }
  std::shared_ptr<automation::Bridge> bridge = std::make_shared<automation::Bridge>();
  platform::fake::FakeApp app;
};

Relay& relay() {
  static Relay instance;
  return instance;
}

// The answer the body carries for an id, if the command should accept it.
std::optional<std::pair<std::string, json>> accepted(const InvokeBody& body) {
  if (body.is_raw || !body.json.is_object()) return std::nullopt;
  auto id = body.json.find("requestId");
  auto response = body.json.find("response");
  if (id == body.json.end() || !id->is_string() || response == body.json.end()) return std::nullopt;
  if (main::nesting_exceeds(*response, main::kMaxArgumentDepth)) return std::nullopt;
  return std::pair{id->get<std::string>(), *response};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = std::min(input.find('\n'), input.size());
  const std::string_view ids = input.substr(0, newline);
  const std::string_view sent = input.substr(std::min(newline + 1, input.size()));

  Relay& r = relay();
  std::map<std::string, std::future<json>> waiting;  // ids whose waiter is still there
  std::set<std::string> slot_ids;
  {
    std::lock_guard lock(r.bridge->waiting_replies->mutex);
    r.bridge->waiting_replies->slots.clear();
    std::size_t start = 0;
    while (start <= ids.size()) {
      std::size_t end = std::min(ids.find(',', start), ids.size());
      std::string id(ids.substr(start, end - start));
      start = end + 1;
      const bool gone = id.starts_with('~');
      if (gone) id.erase(0, 1);
      auto [slot, fresh] = r.bridge->waiting_replies->slots.try_emplace(id);
      if (!fresh) continue;
      slot_ids.insert(id);
      auto future = slot->second.get_future();
      if (!gone) waiting.emplace(id, std::move(future));
    }
  }

  // A body the transport refuses never reaches the command.
  auto decoded =
      platform::decode_request_body("application/json", {sent.begin(), sent.end()}, false);
  const InvokeBody body = decoded ? decoded.value() : InvokeBody::from_json(nullptr);
  const auto expected = decoded ? accepted(body) : std::nullopt;
  if (decoded) {
    auto reply = r.app.invoke("automation_response", body)->reply();
    FUZZ_CHECK(reply);
    if (expected) {
      FUZZ_CHECK(reply->kind == Reply::Kind::Json && reply->json.is_null());
    } else {
      FUZZ_CHECK(reply->kind == Reply::Kind::Error);
    }
  }

  // Only the waiter under exactly the id answered gets a value, and it is the
  // answer sent; a refused body leaves every slot in place.
  for (auto& [id, future] : waiting) {
    const bool answered = expected && expected->first == id;
    FUZZ_CHECK((future.wait_for(0s) == std::future_status::ready) == answered);
    if (answered) FUZZ_CHECK(future.get() == expected->second);
  }
  {
    std::lock_guard lock(r.bridge->waiting_replies->mutex);
    auto& slots = r.bridge->waiting_replies->slots;
    if (expected) slot_ids.erase(expected->first);
    FUZZ_CHECK(slots.size() == slot_ids.size());
    for (const auto& [id, slot] : slots) FUZZ_CHECK(slot_ids.contains(id));
    slots.clear();
  }

  // The same answer again finds nobody waiting.
  if (expected) {
    auto again = r.app.invoke("automation_response", body)->reply();
    FUZZ_CHECK(again && again->kind == Reply::Kind::Json && again->json.is_null());
  }
  return 0;
}
