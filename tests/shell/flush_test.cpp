/*
 * Exercises the handshake that gives the page a chance to flush before the application ends.
 * flush_and_wait() emits the flush event and blocks until flush_done() or the time limit; exit,
 * restart and session events run such a pass as a detached task. The first exit request is held
 * back, and exit_ready lets the one made after the pass go through. Tests of the wait itself use
 * real threads or short limits, while the exit tests step the queues by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "flush/flush.h"
#include "flush/handshake.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"
#include "window_mode/window_mode.h"

namespace quillett::flush {
namespace {

using namespace std::chrono_literals;
using platform::fake::FakeApp;
using platform::fake::FakeWindowState;
using platform::fake::TempDir;

// Long enough that a pass only ends early when the page's answer releases it.
constexpr auto kLongLimit = 20s;

// The limit bounds how long a pass waits for flush_done(), so a test without an answer can pick a
// short one.
void add_states(FakeApp& app, std::chrono::milliseconds limit) {
  app.states().manage(std::make_shared<window_mode::WindowMode>());
  app.states().manage(std::make_shared<Flush>(limit));
}

// Runs flush_and_wait on a thread of its own; the future is ready when it returns.
std::future<void> start_pass(FakeApp& app) {
  // A future from std::async waits in its destructor, so even when a test stops early the pass
  // ends before the app it refers to is destroyed.
  return std::async(std::launch::async, [&app] { flush_and_wait(app); });
}

bool wait_for_flush_events(FakeApp& app, std::size_t count) {
  return app.pump_until([&] { return app.count_emitted(kFlushEvent) >= count; }, 5s);
}

TEST(FlushAndWait, FlushDoneReleasesTheWaitingPass) {
  FakeApp app;
  add_states(app, kLongLimit);
  app.add_window();

  auto pass = start_pass(app);
  ASSERT_TRUE(wait_for_flush_events(app, 1));
  // Still blocked after the event went out: emitting alone does not end a pass.
  EXPECT_EQ(pass.wait_for(50ms), std::future_status::timeout);

  EXPECT_TRUE(flush_done(app).json.is_null());
  EXPECT_EQ(pass.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(app.emitted()[0].payload, nullptr);
}

TEST(FlushAndWait, GivesUpSilentlyAfterOneAndAHalfSeconds) {
  FakeApp app;
  // Built without an argument to test the default limit, which add_states() would replace.
  app.states().manage(std::make_shared<Flush>());
  app.add_window();
  EXPECT_EQ(app.state<Flush>().wait_limit, 1500ms);

  const auto start = std::chrono::steady_clock::now();
  flush_and_wait(app);
  // Only the lower bound is checked, as a busy machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
  // The event name is spelled out, so a changed kFlushEvent is noticed here.
  EXPECT_EQ(app.emitted_names(), std::vector<std::string>{"quillet:flush"});
}

TEST(FlushAndWait, ReturnsAtOnceWithoutAMainWindow) {
  FakeApp app;
  add_states(app, kLongLimit);
  app.add_window("other");
  auto pass = start_pass(app);
  // Five seconds is far below the 20 s limit, so being ready means the pass did not wait for an
  // answer.
  EXPECT_EQ(pass.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(app.count_emitted(kFlushEvent), 0u);
}

TEST(FlushAndWait, OneAnswerReleasesOverlappingPasses) {
  FakeApp app;
  add_states(app, kLongLimit);
  app.add_window();

  auto first = start_pass(app);
  auto second = start_pass(app);
  // Both passes must have started before the single answer, since an answer does not count for a
  // pass that begins later.
  ASSERT_TRUE(wait_for_flush_events(app, 2));
  flush_done(app);
  EXPECT_EQ(first.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(second.wait_for(5s), std::future_status::ready);
}

TEST(FlushAndWait, AnEarlierAnswerDoesNotReleaseALaterPass) {
  FakeApp app;
  add_states(app, 200ms);
  app.add_window();
  // Given while nothing waits, this answer must not be remembered; the pass below still runs its
  // full 200 ms.
  flush_done(app);

  const auto start = std::chrono::steady_clock::now();
  flush_and_wait(app);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

// The parameter says whether the page answers. The tests expect the same outcome both ways, so a
// silent page can delay an exit but not block it.
class ExitTest : public ::testing::TestWithParam<bool> {
 protected:
  ExitTest() {
    add_states(app, 50ms);
    app.set_data_dir(dir.path());
    auto& window = app.add_window();
    window.place({100, 100, 900, 700});
    window.update([](FakeWindowState& s) { s.monitors = {{{0, 0, 1920, 1040}, 1}}; });
    // Without this listener a pass runs out its 50 ms limit.
    if (page_answers()) app.listen(kFlushEvent, [this](const nlohmann::json&) { flush_done(app); });
    app.set_run_event_handler(on_run_event);
  }
  bool page_answers() const { return GetParam(); }

  // Declared before app, so the folder is removed only after the app is gone.
  TempDir dir;
  FakeApp app;
};

TEST_P(ExitTest, FirstExitRequestIsHeldBackForOneFlushPass) {
  app.request_exit(0);
  app.run_posted();
  EXPECT_FALSE(app.exited());
  EXPECT_FALSE(app.state<Flush>().exit_ready);
  EXPECT_EQ(app.pending_detached().size(), 1u);
  // The window state must not be written yet; it appears once the pass has run.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "window-state.json"));

  app.run_detached_tasks();  // flush_then_exit
  EXPECT_EQ(app.count_emitted(kFlushEvent), 1u);
  EXPECT_TRUE(app.state<Flush>().exit_ready);
  // Delivers the second exit request, which the finished pass made and exit_ready lets through.
  app.run_posted();

  EXPECT_TRUE(app.exited());
  EXPECT_EQ(app.exit_code(), 0);
  // The first 0 is the request held back, the second the one that ended the application.
  EXPECT_EQ(app.exit_requests(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "window-state.json"));
}

TEST_P(ExitTest, RestartFlushesThenRestartsWithoutAnotherPass) {
  start_flush_then_restart(app);
  app.run_detached_tasks();
  EXPECT_TRUE(app.state<Flush>().exit_ready);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "window-state.json"));
  app.run_posted();

  EXPECT_TRUE(app.restarted());
  EXPECT_EQ(app.count_emitted(kFlushEvent), 1u);
  // The restart request must not queue another pass, or the restart would be held back again.
  EXPECT_TRUE(app.pending_detached().empty());
}

INSTANTIATE_TEST_SUITE_P(PageAnswersOrNot, ExitTest, ::testing::Bool());

TEST(OnRunEvent, LetsTheRestartCodeAndOtherEventsThrough) {
  FakeApp app;
  add_states(app, 50ms);
  app.set_run_event_handler(on_run_event);
  // The restart code goes ahead at once although exit_ready was never set.
  EXPECT_TRUE(app.deliver_exit_request(platform::kRestartExitCode));
  EXPECT_TRUE(app.pending_detached().empty());

  bool prevent = false;
  on_run_event(app, platform::RunEvent{platform::RunEvent::Kind::Ready, 0, &prevent});
  EXPECT_FALSE(prevent);
}

TEST(FlushOnSessionEvent, RunsOnePassAndNothingMore) {
  FakeApp app;
  add_states(app, 50ms);
  app.add_window();
  app.listen(kFlushEvent, [&](const nlohmann::json&) { flush_done(app); });
  start_flush_on_session_event(app);
  app.run_detached_tasks();
  app.run_posted();
  EXPECT_EQ(app.count_emitted(kFlushEvent), 1u);
  // Left false, so a later exit request would still get a pass of its own.
  EXPECT_FALSE(app.state<Flush>().exit_ready);
  EXPECT_TRUE(app.exit_requests().empty());
}

}  // namespace
}  // namespace quillett::flush
