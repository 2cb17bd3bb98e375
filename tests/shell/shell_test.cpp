/*
 * Drives the shell through a fake app: close requests, tray clicks and menu choices, a second
 * launch, session events, relaunch and quit. Input enters through the fake window and tray or a
 * direct call, and the tests read back the window state, the recorded calls, the emitted events
 * and the shared states held by the app. Work the shell puts off waits in two queues, posted and
 * detached, and runs only when a test says so. A check placed before such a run therefore sees the
 * state in between, and the order of these runs is part of what is tested.
 */
#include <gtest/gtest.h>

#include "flush/flush.h"
#include "flush/handshake.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"
#include "shell/lifecycle.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/summon.h"
#include "shell/window_events.h"
#include "window_mode/window_mode.h"

namespace quillett::shell {
namespace {

using namespace std::chrono_literals;
using platform::TrayIconEvent;
using platform::fake::FakeApp;
using platform::fake::FakeTray;
using platform::fake::FakeWindow;
using platform::fake::FakeWindowState;
using platform::fake::TempDir;
using window_mode::WindowMode;

// A main window with placement on one screen, a tray and the window handler.
struct World {
  World() {
    app.states().manage(std::make_shared<WindowMode>());
    app.states().manage(std::make_shared<Shell>());
    app.states().manage(std::make_shared<flush::Flush>(50ms));
    app.set_data_dir(dir.path());
    window.update([](FakeWindowState& s) {
      s.monitors = {{{0, 0, 1920, 1040}, 1}};
      s.visible = true;
    });
    window.place({100, 100, 900, 700});
    // The app returns the general tray type; the cast gives tests the fake's click and choose.
    tray = static_cast<FakeTray*>(app.create_tray(make_tray_config(app)).value());
    install_main_window_handler(app, window, tray);
  }

  // Declared first and so destroyed last: the folder outlives the app that writes into it.
  TempDir dir;
  FakeApp app;
  FakeWindow& window = app.add_window();
  FakeTray* tray = nullptr;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellInner shell() const { return app.state<Shell>().read(); }
  window_mode::WindowModeInner mode() const { return app.state<WindowMode>().read(); }
  void choose_close_behavior(CloseBehavior behavior) {
    app.state<Shell>().update([&](ShellInner& s) { s.close_behavior = behavior; });
  }
  // Flattens the emitted events into one list of names. A window-mode event is replaced by its
  // payload, so a summon of the mini window reads as "mini" followed by the focus event.
  std::vector<std::string> summons() const {
    std::vector<std::string> names;
    for (const auto& e : app.emitted()) {
      names.push_back(e.event == "quillet:window-mode" ? e.payload.get<std::string>() : e.event);
    }
    return names;
  }

  // Must stay ahead of the members below, which are initialised from it.
  World world;
  TempDir& dir = world.dir;
  FakeApp& app = world.app;
  FakeWindow& window = world.window;
  FakeTray* tray = world.tray;
};

TEST(CloseRequest, FollowsTheBehaviourAndTheExitState) {
  enum class Exit { No, Flushing, Ready };
  struct Case {
    const char* name;
    CloseBehavior behavior;
    bool tray_host;
    Exit exit;
    bool closes;
    bool visible;
    bool minimized;
    bool quits;
  };
  // While a flush runs, each behaviour just hides the window, and once the flush is done each lets
  // it close. Otherwise the tray setting hides only if a tray host exists; without one it
  // minimizes, since no icon would be there to bring the window back.
  const Case cases[] = {
      {"tray", CloseBehavior::Tray, true, Exit::No, false, false, false, false},
      {"tray without a tray host", CloseBehavior::Tray, false, Exit::No, false, true, true, false},
      {"taskbar", CloseBehavior::Taskbar, true, Exit::No, false, true, true, false},
      {"quit", CloseBehavior::Quit, true, Exit::No, false, false, false, true},
      {"quit without a tray host", CloseBehavior::Quit, false, Exit::No, false, false, false, true},
      {"tray while a flush runs", CloseBehavior::Tray, true, Exit::Flushing, false, false, false,
       false},
      {"taskbar while a flush runs", CloseBehavior::Taskbar, true, Exit::Flushing, false, false,
       false, false},
      {"quit while a flush runs", CloseBehavior::Quit, true, Exit::Flushing, false, false, false,
       false},
      {"tray after the flush", CloseBehavior::Tray, true, Exit::Ready, true, false, false, false},
      {"quit after the flush", CloseBehavior::Quit, false, Exit::Ready, true, false, false, false},
  };
  for (const auto& c : cases) {
    World w;
    w.tray->set_host_available(c.tray_host);
    FakeApp& local = w.app;
    local.state<Shell>().update([&](ShellInner& s) {
      s.close_behavior = c.behavior;
      // Both exit phases set exiting; exit_ready alone tells a finished flush from a running one.
      s.exiting = c.exit != Exit::No;
    });
    local.state<flush::Flush>().exit_ready = c.exit == Exit::Ready;

    EXPECT_EQ(w.window.request_close(), c.closes) << c.name;
    const auto state = w.window.state();
    EXPECT_EQ(state.visible, c.visible) << c.name;
    EXPECT_EQ(state.minimized, c.minimized) << c.name;
    // Quitting is posted, not done inside the close request, so exited is read only after the
    // queue has run.
    local.run_posted();
    EXPECT_EQ(local.exited(), c.quits) << c.name;
    EXPECT_EQ(local.state<Shell>().read().exiting, c.quits || c.exit != Exit::No) << c.name;
    // Holds for each row: the placement is saved whether the request closes, hides or minimizes.
    EXPECT_TRUE(std::filesystem::exists(w.dir.path() / "window-state.json")) << c.name;
  }
}

TEST_F(ShellTest, TaskbarCloseThenTrayClicksHideAndBringBackTheMiniWindow) {
  choose_close_behavior(CloseBehavior::Taskbar);
  EXPECT_FALSE(window.request_close());
  EXPECT_TRUE(window.state().minimized);

  tray->click();  // a minimized window counts as visible
  EXPECT_FALSE(window.state().visible);
  EXPECT_FALSE(mode().in_mini);

  // The window is now hidden, so this click summons it: it must also undo the earlier minimize and
  // take the focus.
  tray->click();
  const auto state = window.state();
  EXPECT_TRUE(state.visible);
  EXPECT_FALSE(state.minimized);
  EXPECT_TRUE(state.focused);
  EXPECT_TRUE(mode().in_mini);
  EXPECT_TRUE(mode().from_tray);
  EXPECT_EQ(summons(), (std::vector<std::string>{"mini", "quillet:focus-search"}));
}

TEST_F(ShellTest, OnlyALeftClickCounts) {
  using Button = TrayIconEvent::Button;
  using Kind = TrayIconEvent::Kind;
  const std::pair<Button, Kind> ignored[] = {{Button::Right, Kind::Click},
                                             {Button::Middle, Kind::Click},
                                             {Button::Left, Kind::DoubleClick}};
  for (const auto& [button, kind] : ignored) tray->click(button, kind);
  EXPECT_TRUE(window.state().visible);
  EXPECT_TRUE(window.calls().empty());
  EXPECT_FALSE(tray->config().menu_on_left_click);
}

// The window is visible at this point, but a failed query counts as not visible. The click then
// summons instead of hiding.
TEST_F(ShellTest, AFailedVisibilityQuerySummonsTheMiniWindow) {
  window.fail("is_visible");
  tray->click();
  EXPECT_TRUE(mode().in_mini);
  EXPECT_EQ(app.count_emitted(kFocusSearchEvent), 1u);
}

TEST_F(ShellTest, TrayMenuItems) {
  tray->choose("quick");
  EXPECT_TRUE(mode().in_mini && mode().from_tray);

  // Hidden first, so that "open" has to show the window itself.
  window.update([](FakeWindowState& s) { s.visible = false; });
  tray->choose("open");
  EXPECT_FALSE(mode().in_mini);
  EXPECT_TRUE(window.state().visible);

  // An unknown id adds no event: the four names below come from "quick" and "open".
  tray->choose("unknown");
  EXPECT_EQ(summons(), (std::vector<std::string>{"mini", "quillet:focus-search", "full",
                                                 "quillet:focus-search"}));

  tray->choose("quit");
  EXPECT_TRUE(shell().exiting);
  // One posted task carries out the exit; until it runs, only the exiting flag is set.
  EXPECT_EQ(app.run_posted(), 1u);
  EXPECT_TRUE(app.exited());

  const auto& menu = tray->config().menu;
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(menu[0].label, "快速搜索");
  EXPECT_EQ(menu[1].label, "打开 Quillett");
  EXPECT_TRUE(menu[2].separator);
  EXPECT_EQ(menu[3].id, "quit");
  EXPECT_EQ(tray->config().tooltip, "Quillett");
}

TEST_F(ShellTest, SecondLaunchSummonsTheFullWindowEvenWhenHidden) {
  show_main_window(app, true);
  window.hide();
  window.minimize();
  app.clear_emitted();
  window.clear_calls();

  // The hidden flag of the second launch does not keep the running window hidden.
  on_second_instance(app, {"quillett", "--hidden"}, "/tmp");

  EXPECT_FALSE(mode().in_mini);
  const auto calls = window.calls();
  // A fatal check, because end() - 3 on a shorter list would point before its start.
  ASSERT_GE(calls.size(), 3u);
  // Only the last three calls are compared, so switching the mode may make others before them.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  EXPECT_EQ(summons(), (std::vector<std::string>{"full", "quillet:focus-search"}));
}

TEST(TrayHostGone, ShowsAHiddenWindowIconifiedOnlyWhereNothingElseWould) {
  struct Case {
    const char* name;
    bool started_hidden;
    bool shown_before;
    bool visible;
    bool exiting;
    bool host;
    bool iconified;
  };
  // The window is iconified only if the host is gone, the window is hidden, the app is not
  // quitting, and it either started hidden or was shown before. A normal start that has not shown
  // its window yet is left alone.
  const Case cases[] = {
      {"a start at login", true, false, false, false, false, true},
      {"a start at login under a host", true, false, false, false, true, false},
      {"a window hidden to the tray", false, true, false, false, false, true},
      {"a normal start before it shows its window", false, false, false, false, false, false},
      {"a window on screen", false, true, true, false, false, false},
      {"while quitting", true, false, false, true, false, false},
  };
  for (const auto& c : cases) {
    FakeApp app(c.started_hidden ? std::vector<std::string>{"quillett", "--hidden"}
                                 : std::vector<std::string>{"quillett"});
    app.states().manage(std::make_shared<WindowMode>());
    app.states().manage(std::make_shared<Shell>());
    FakeWindow& window = app.add_window();
    // Show followed by hide gives a window that was once on screen, which differs from one never
    // shown although both are now invisible.
    if (c.shown_before) window.show();
    if (!c.visible) window.hide();
    app.state<Shell>().update([&](ShellInner& s) { s.exiting = c.exiting; });
    auto* tray = static_cast<FakeTray*>(app.create_tray(make_tray_config(app)).value());
    // Drops the calls of the setup, so that the list compared below holds only the reaction to the
    // host change.
    window.clear_calls();

    tray->set_host_available(c.host);

    const auto state = window.state();
    EXPECT_EQ(state.visible && state.minimized, c.iconified) << c.name;
    EXPECT_EQ(state.visible, c.visible || c.iconified) << c.name;
    if (c.iconified) {
      // Minimizing comes before showing, so the window does not open at full size first.
      EXPECT_EQ(window.calls(), (std::vector<std::string>{"minimize", "show"})) << c.name;
    }
  }
}

TEST_F(ShellTest, SummonWithoutAWindowDoesNothing) {
  FakeApp bare;
  bare.states().manage(std::make_shared<WindowMode>());
  show_main_window(bare, false);
  on_tray_icon_event(bare, {});
  EXPECT_TRUE(bare.emitted().empty());
}

TEST_F(ShellTest, CloseBehaviourAndMiniHidePolicyTakeExactWords) {
  using enum CloseBehavior;
  // The rows share one state and depend on their order. An unknown word replies null like a known
  // one but keeps the value of the row before: "TRAY" leaves Taskbar, and "Quit" leaves Tray.
  const std::pair<const char*, CloseBehavior> behaviors[] = {
      {"taskbar", Taskbar}, {"TRAY", Taskbar}, {"quit", Quit},
      {"", Quit},           {"tray", Tray},    {"Quit", Tray}};
  for (const auto& [word, code] : behaviors) {
    EXPECT_TRUE(set_close_behavior(app, word).json.is_null());
    EXPECT_EQ(shell().close_behavior, code) << word;
  }
  using enum MiniHidePolicy;
  const std::pair<const char*, MiniHidePolicy> policies[] = {{"always", Always},
                                                             {"Never", Always},
                                                             {"never", Never},
                                                             {"hotkey ", Never},
                                                             {"hotkey", Hotkey}};
  for (const auto& [word, code] : policies) {
    EXPECT_TRUE(set_mini_hide_policy(app, word).json.is_null());
    EXPECT_EQ(shell().mini_hide_policy, code) << word;
  }
}

TEST_F(ShellTest, LaunchAtLoginRepliesTheStateReadBack) {
  auto& autostart = app.fake_autostart();
  EXPECT_EQ(get_launch_at_login(app).json, false);
  EXPECT_EQ(set_launch_at_login(app, true).json, true);
  EXPECT_EQ(get_launch_at_login(app).json, true);
  EXPECT_EQ(set_launch_at_login(app, false).json, false);

  autostart.fail_enable("registry refused");
  EXPECT_EQ(set_launch_at_login(app, true).error, "registry refused");
  autostart.fail_enable("");

  autostart.fail_read("unreadable");
  // Enabling no longer reports an error, but the reply is the state read back, and a failed read
  // counts as false.
  EXPECT_EQ(set_launch_at_login(app, true).json, false);
  EXPECT_EQ(get_launch_at_login(app).json, false);
}

TEST_F(ShellTest, OpenDataFolderCreatesAndOpensIt) {
  app.set_data_dir(dir.path() / "nested" / "data");
  const auto reply = open_data_folder(app);
  EXPECT_EQ(reply.json, (dir.path() / "nested" / "data").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "nested" / "data"));
  // The opener gets the same path that the reply names.
  EXPECT_EQ(app.fake_opener().paths(), std::vector<std::string>{reply.json.get<std::string>()});

  app.fake_opener().fail("no file manager");
  EXPECT_EQ(open_data_folder(app).error, "no file manager");
  // The opener is still set to fail, yet this error is the one reported: the folder is looked up
  // before it is opened.
  app.fail_data_dir("no home");
  EXPECT_EQ(open_data_folder(app).error, "no home");
}

TEST_F(ShellTest, OpenDataFolderReplacesBytesThatAreNotText) {
  // C3 A9 is a valid UTF-8 character, while FF can never occur in UTF-8.
  const auto odd = dir.path() / "caf\xC3\xA9-\xFF";
  app.set_data_dir(odd);
  const auto reply = open_data_folder(app);
  // JSON text must be UTF-8, so the bad byte becomes EF BF BD, the replacement character. The
  // opener still receives the original bytes, because the replaced name would be a different path.
  EXPECT_EQ(reply.json, (dir.path() / "caf\xC3\xA9-\xEF\xBF\xBD").string());
  EXPECT_EQ(app.fake_opener().paths(), std::vector<std::string>{odd.string()});
}

TEST_F(ShellTest, RelaunchFlushesOnceThenRestarts) {
  EXPECT_TRUE(relaunch(app).json.is_null());
  EXPECT_TRUE(shell().exiting);
  // The bounds are saved at the call itself, before the flush has run.
  EXPECT_EQ(mode().saved_full, (window_mode::Bounds{100, 100, 900, 700}));
  EXPECT_TRUE(relaunch(app).json.is_null());
  // The second relaunch is accepted but adds no second task, which is why a single flush event is
  // counted at the end.
  EXPECT_EQ(app.pending_detached().size(), 1u);

  // A close while the flush runs only hides: the page must stay to answer it.
  EXPECT_FALSE(window.request_close());
  EXPECT_FALSE(window.state().visible);

  // The detached flush has to run first; the restart is carried out from the posted queue after
  // it.
  app.run_detached_tasks();
  app.run_posted();
  EXPECT_TRUE(app.restarted());
  EXPECT_EQ(app.count_emitted(flush::kFlushEvent), 1u);
}

TEST_F(ShellTest, QuitDuringAFlushedExitLetsTheWindowClose) {
  // The shared setup does not install this handler. It is what holds the exit back until a flush
  // has passed.
  app.set_run_event_handler(flush::on_run_event);
  quit_app(app);
  app.run_posted();  // held back; a flush pass starts
  EXPECT_FALSE(window.request_close());
  app.run_detached_tasks();
  // The same request that was refused during the flush is granted now that the pass is over.
  EXPECT_TRUE(window.request_close());
  app.run_posted();
  EXPECT_EQ(app.exit_code(), 0);
}

TEST_F(ShellTest, SessionEventsFlushAndTerminationQuits) {
  for (auto event : {platform::SessionEvent::QueryEnd, platform::SessionEvent::Suspend,
                     platform::SessionEvent::Shutdown, platform::SessionEvent::Lock}) {
    on_session_event(app, event);
  }
  // Each of the four events schedules a flush of its own; they are not merged, and none of them
  // starts an exit.
  EXPECT_EQ(app.pending_detached().size(), 4u);
  app.run_detached_tasks();
  EXPECT_EQ(app.count_emitted(flush::kFlushEvent), 4u);
  EXPECT_FALSE(shell().exiting);
  EXPECT_EQ(app.run_posted(), 0u);

  // Termination takes the quitting path instead: the flag is set at once and the exit follows from
  // the posted queue.
  on_session_event(app, platform::SessionEvent::Terminate);
  EXPECT_TRUE(shell().exiting);
  app.run_posted();
  EXPECT_TRUE(app.exited());
}

TEST_F(ShellTest, MovesAndResizesScheduleOneDebouncedSave) {
  window.fire(platform::WindowEvent::Kind::Moved);
  window.fire(platform::WindowEvent::Kind::Resized);
  window.fire(platform::WindowEvent::Kind::Focused);
  // The move and the resize each leave a task of 180 ms pending and raise the generation by one,
  // giving two of both. Gaining focus does neither.
  EXPECT_EQ(app.pending_detached(), std::vector<std::chrono::milliseconds>(2, 180ms));
  EXPECT_EQ(app.state<WindowMode>().save_generation, 2u);
}

}  // namespace
}  // namespace quillett::shell
