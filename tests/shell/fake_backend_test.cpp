/*
 * Checks the in-memory window and application that the dispatch and flush tests run on. FakeWindow
 * logs the calls that change it and keeps its state in physical pixels; FakeApp queues posted,
 * detached and spawned work until the test runs it, or uses real threads when asked. Exit requests
 * pass through the posted queue to the run handler, which may hold them back.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/fake/fake_app.h"

namespace quillett::platform::fake {
namespace {

using std::chrono::milliseconds;

TEST(FakeWindow, RecordsChangingCallsAndKeepsItsState) {
  FakeApp app;
  FakeWindow& window = app.add_window();
  window.update([](FakeWindowState& s) { s.scale = 2; });

  window.set_min_size(LogicalSize{680, 620});
  window.set_size(LogicalSize{360, 440});  // below the minimum: clamped
  window.set_position(LogicalPoint{100.5, -3});
  // The failing call is still logged, but must leave the window hidden.
  window.fail("show", "denied");
  EXPECT_EQ(window.show().error(), "denied");

  EXPECT_EQ(window.calls(), (std::vector<std::string>{"set_min_size 680x620", "set_size 360x440",
                                                      "set_position 100.5,-3", "show"}));
  const auto state = window.state();
  // The minimum of 680x620 wins over 360x440 and is stored times the scale of 2, giving 1360x1240.
  // The x position 100.5 becomes 201 in the same way, while the log keeps the logical numbers.
  EXPECT_EQ(state.size.width, 1360);
  EXPECT_EQ(state.size.height, 1240);
  EXPECT_EQ(state.position.x, 201);
  EXPECT_FALSE(state.visible);
}

TEST(FakeWindow, UnmaximizeRestoresTheNormalBounds) {
  FakeApp app;
  FakeWindow& window = app.add_window();
  window.place({50, 60, 900, 700});
  window.maximize_over({0, 0, 1920, 1040});
  EXPECT_TRUE(window.is_maximized().value());
  EXPECT_EQ(window.inner_size()->width, 1920);

  window.unmaximize();
  EXPECT_FALSE(window.is_maximized().value());
  // These are the bounds from place(), which maximizing must remember rather than overwrite.
  EXPECT_EQ(window.outer_position()->x, 50);
  EXPECT_EQ(window.inner_size()->height, 700);
}

TEST(FakeWindow, CloseGoesAheadUnlessTheHandlerPreventsIt) {
  FakeApp app;
  FakeWindow& window = app.add_window();
  std::vector<WindowEvent::Kind> seen;
  bool keep = true;
  window.set_event_handler([&](const WindowEvent& e) {
    seen.push_back(e.kind);
    // The pointer is tested because the handler also receives events that are not close requests,
    // such as Destroyed.
    if (e.prevent_close) *e.prevent_close = keep;
  });

  EXPECT_FALSE(window.request_close());
  EXPECT_EQ(app.window("main"), &window);

  keep = false;
  EXPECT_TRUE(window.request_close());
  EXPECT_EQ(app.window("main"), nullptr);
  // A closed window is gone for the application, yet the test can still reach it to inspect it.
  EXPECT_EQ(app.fake_window("main"), &window);
  // The refused close produces one event, the accepted one a request followed by Destroyed.
  EXPECT_EQ(seen, (std::vector<WindowEvent::Kind>{WindowEvent::Kind::CloseRequested,
                                                  WindowEvent::Kind::CloseRequested,
                                                  WindowEvent::Kind::Destroyed}));
}

TEST(FakeApp, ExitRequestsTravelThroughTheMainQueueToTheRunHandler) {
  FakeApp app;
  int held = 0;
  app.set_run_event_handler([&](App&, const RunEvent& e) {
    // The counter moves only on exit requests, so just the first is held back.
    if (e.kind == RunEvent::Kind::ExitRequested && held++ == 0) *e.prevent_exit = true;
  });

  app.request_exit(0);
  EXPECT_TRUE(app.exit_requests().empty());  // nothing until the main queue runs
  app.run_posted();
  EXPECT_FALSE(app.exited());

  app.request_restart();
  app.run_posted();
  EXPECT_TRUE(app.exited());
  EXPECT_TRUE(app.restarted());
  // The restart code appears in the list of requests, but the exit code stays 0.
  EXPECT_EQ(app.exit_code(), 0);
  EXPECT_EQ(app.exit_requests(), (std::vector<int>{0, kRestartExitCode}));
}

TEST(FakeApp, ManualThreadsWaitForTheTestAndRunInOrder) {
  FakeApp app;
  std::vector<int> order;
  app.run_detached(milliseconds(180), [&] { order.push_back(1); });
  app.run_detached(milliseconds(1200), [&] {
    order.push_back(2);
    app.run_detached(milliseconds(0), [&] { order.push_back(3); });
  });
  // Spawned work has its own queue: it is queued before task 3 exists and still runs last, when
  // run_spawned() is called.
  app.spawn([&] { order.push_back(4); });

  EXPECT_EQ(app.pending_detached(),
            (std::vector<milliseconds>{milliseconds(180), milliseconds(1200)}));
  // The count is 3 because a task added while the queue is being run is run in the same call.
  EXPECT_EQ(app.run_detached_tasks(), 3u);
  EXPECT_EQ(app.pending_spawned(), 1u);
  app.run_spawned();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(FakeApp, RealThreadsRunAndPostBackToTheTestThread) {
  FakeApp app;
  app.set_threads(FakeApp::Threads::Real);
  std::atomic<bool> on_main{false};
  app.run_detached(milliseconds(5), [&] {
    EXPECT_FALSE(app.on_main_thread());
    app.post([&] { on_main = app.on_main_thread(); });
  });
  // The posted task needs the test thread, so waiting without pumping would never see the flag
  // set.
  EXPECT_TRUE(app.pump_until([&] { return on_main.load(); }));
  // Joined while on_main, which the tasks hold by reference, still exists.
  app.join_threads();
}

TEST(FakeApp, InvokeHandsTheCommandToTheHandler) {
  FakeApp app;
  app.set_command_handler([](App&, IncomingCommand& c) {
    if (c.name != "echo") return false;
    c.responder.respond(Reply::of_json(c.body.json));
    return true;
  });

  auto echoed = app.invoke("echo", InvokeBody::from_json({{"a", 1}}));
  EXPECT_TRUE(echoed->handled());
  EXPECT_EQ(echoed->reply()->json, (nlohmann::json{{"a", 1}}));
  EXPECT_FALSE(app.invoke("other")->handled());
}

}  // namespace
}  // namespace quillett::platform::fake
