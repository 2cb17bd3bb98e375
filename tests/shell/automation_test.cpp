/*
 * Tests the relay that hands an automation response to whoever waits for it. A test puts a promise
 * under an id in the bridge's waiting_replies and keeps the future; the automation_response
 * command, sent through the fake app and the program's real command table, then fulfils and
 * removes that slot. The slots are shared state guarded by a mutex. The last test covers
 * automation_ready, which sets a flag on the same bridge.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "automation/bridge_state.h"
#include "main/dispatch_command.h"
#include "platform/fake/fake_app.h"

namespace quillett::automation {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::InvokeBody;
using platform::Reply;
using platform::fake::FakeApp;

class RelayTest : public ::testing::Test {
 protected:
  RelayTest() {
    // The app and the fixture share one bridge, so tests can inspect the very state that the
    // commands change.
    app_.states().manage(bridge_);
    app_.set_command_handler([](platform::App& app, platform::IncomingCommand& command) {
      return main::dispatch_with(main::program_commands(), app, command);
    });
  }

  // Leaves a reply slot under id, as a source of requests does before sending.
  std::future<json> wait_under(const std::string& id) {
    std::lock_guard lock(bridge_->waiting_replies->mutex);
    // Creates the slot if the id is new. A promise gives out its future once, so an id still
    // waiting must not be used here again.
    auto& slot = bridge_->waiting_replies->slots[id];
    return slot.get_future();
  }

  std::size_t waiting() {
    std::lock_guard lock(bridge_->waiting_replies->mutex);
    return bridge_->waiting_replies->slots.size();
  }

  Reply respond(json body) {
    auto reply =
        app_.invoke("automation_response", InvokeBody::from_json(std::move(body)))->reply();
    // A command that has not replied fails the test here, and the error reply stands in so that
    // the caller can still read a result.
    EXPECT_TRUE(reply);
    return reply.value_or(Reply::of_error("no reply"));
  }

  std::shared_ptr<Bridge> bridge_ = std::make_shared<Bridge>();
  FakeApp app_;
};

TEST_F(RelayTest, DeliversOnceAndDropsARepeat) {
  auto answer = wait_under("1");
  auto other = wait_under("2");
  EXPECT_TRUE(respond({{"requestId", "1"}, {"response", {{"ok", true}}}}).json.is_null());
  // The value must be there as soon as the command has replied; checking first also keeps get()
  // from blocking.
  ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(answer.get(), json({{"ok", true}}));

  // The first response removed slot "1", so the repeat finds nothing, replies null and leaves "2"
  // waiting.
  EXPECT_TRUE(respond({{"requestId", "1"}, {"response", {{"ok", false}}}}).json.is_null());
  EXPECT_EQ(waiting(), 1u);
  EXPECT_EQ(other.wait_for(0s), std::future_status::timeout);
}

TEST_F(RelayTest, AnUnknownIdRepliesNullAndLeavesTheTable) {
  auto answer = wait_under("7");
  // Ids are compared as exact text: neither a leading zero nor a trailing space matches "7".
  for (const char* id : {"8", "07", "7 ", ""}) {
    Reply reply = respond({{"requestId", id}, {"response", 1}});
    EXPECT_EQ(reply.kind, Reply::Kind::Json) << id;
    EXPECT_TRUE(reply.json.is_null()) << id;
  }
  EXPECT_EQ(waiting(), 1u);
  EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
}

TEST_F(RelayTest, AWithdrawnEntryOrAGoneWaiterIsDroppedQuietly) {
  { auto given_up = wait_under("gone"); }  // the future is destroyed, the slot stays
  EXPECT_TRUE(respond({{"requestId", "gone"}, {"response", "late"}}).json.is_null());
  EXPECT_EQ(waiting(), 0u);

  auto withdrawn = wait_under("w");
  {
    std::lock_guard lock(bridge_->waiting_replies->mutex);
    // Erasing the slot destroys its promise, which is what makes the future throw below.
    bridge_->waiting_replies->slots.erase("w");
  }
  EXPECT_TRUE(respond({{"requestId", "w"}, {"response", "late"}}).json.is_null());
  EXPECT_THROW(withdrawn.get(), std::future_error);  // broken promise: no value ever came
}

TEST_F(RelayTest, NullIsAResponseButAMissingOneIsRefused) {
  auto answer = wait_under("n");
  Reply missing = respond({{"requestId", "n"}});
  ASSERT_EQ(missing.kind, Reply::Kind::Error);
  EXPECT_NE(missing.error.find("`response`"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find("missing required key response"), std::string::npos);
  Reply bad_id = respond({{"requestId", 5}, {"response", nullptr}});
  ASSERT_EQ(bad_id.kind, Reply::Kind::Error);
  EXPECT_NE(bad_id.error.find("`requestId`"), std::string::npos) << bad_id.error;
  // Neither refused message used up the slot, so the valid response that follows is still
  // delivered.
  EXPECT_EQ(waiting(), 1u);

  EXPECT_TRUE(respond({{"requestId", "n"}, {"response", nullptr}}).json.is_null());
  ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
  EXPECT_TRUE(answer.get().is_null());
}

TEST_F(RelayTest, ReadyTwiceStaysReady) {
  EXPECT_FALSE(bridge_->listener_ready->load());
  for (int i = 0; i < 2; ++i) {
    auto reply = app_.invoke("automation_ready")->reply();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->json.is_null());
    EXPECT_TRUE(bridge_->listener_ready->load());
  }
}

}  // namespace
}  // namespace quillett::automation
