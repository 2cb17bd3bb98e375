#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"
#include "shell/shell.h"
#include "shell/summon.h"
#include "window_mode/mode_commands.h"
#include "window_mode/placement.h"
#include "window_mode/state_files.h"
#include "window_mode/transitions.h"
#include "window_mode/window_mode.h"

namespace quillett::window_mode {
namespace {

using platform::LogicalRect;
using platform::fake::FakeApp;
using platform::fake::FakeTray;
using platform::fake::FakeWindow;
using platform::fake::FakeWindowState;
using platform::fake::TempDir;
using Calls = std::vector<std::string>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::vector<LogicalRect> kScreen{{0, 0, 1920, 1040}};

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct BoundsCase {
  const char* name;
  std::optional<Bounds> saved;
  std::vector<LogicalRect> areas;
  std::optional<Bounds> expected;
};

TEST(AcceptSavedBounds, AppliesRangeRoundingAndOverlapRules) {
  const std::vector<LogicalRect> two{{0, 0, 1920, 1040}, {-1920, 0, 1920, 1040}};
  const BoundsCase cases[] = {
      {"plausible", Bounds{100, 100, 900, 700}, kScreen, Bounds{100, 100, 900, 700}},
      {"none", std::nullopt, kScreen, std::nullopt},
      {"too low", Bounds{100, 100, 700, 500}, kScreen, std::nullopt},
      {"width 679.6 before rounding", Bounds{100, 100, 679.6, 700}, kScreen, std::nullopt},
      {"smallest", Bounds{100, 100, 680, 620}, kScreen, Bounds{100, 100, 680, 620}},
      {"too wide", Bounds{0, 0, 10000.4, 700}, kScreen, std::nullopt},
      {"not finite", Bounds{kNaN, 100, 900, 700}, kScreen, std::nullopt},
      {"infinite", Bounds{100, 100, 900, INFINITY}, kScreen, std::nullopt},
      {"half up", Bounds{100.5, 99.5, 900.5, 700.4}, kScreen, Bounds{101, 100, 901, 700}},
      {"negative half away from zero", Bounds{-100.5, 10, 900, 700}, two,
       Bounds{-101, 10, 900, 700}},
      {"79 px across", Bounds{1841, 100, 900, 700}, kScreen, std::nullopt},
      {"80 px across", Bounds{1840, 100, 900, 700}, kScreen, Bounds{1840, 100, 900, 700}},
      {"79 px after rounding", Bounds{1840.5, 100, 900, 700}, kScreen, std::nullopt},
      {"79 px down", Bounds{100, 961, 900, 700}, kScreen, std::nullopt},
      {"80 px down", Bounds{100, 960, 900, 700}, kScreen, Bounds{100, 960, 900, 700}},
      {"detached monitor", Bounds{4000, 100, 900, 700}, kScreen, std::nullopt},
      {"second monitor", Bounds{-1500, 100, 900, 700}, two, Bounds{-1500, 100, 900, 700}},
      {"no monitors", Bounds{100, 100, 900, 700}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accept_saved_bounds(c.saved, c.areas), c.expected) << c.name;
  }
}

TEST(AcceptSavedPoint, RoundsThenTestsTheMiniBox) {
  struct Case {
    const char* name;
    std::optional<Point> saved;
    std::optional<Point> expected;
  };
  const Case cases[] = {
      {"plausible", Point{100.5, 50.4}, Point{101, 50}},
      {"none", std::nullopt, std::nullopt},
      {"not finite", Point{kNaN, 0}, std::nullopt},
      {"79 px of the 360 box", Point{1841, 100}, std::nullopt},
      {"80 px", Point{1840, 100}, Point{1840, 100}},
      {"80 px left edge", Point{-280, 100}, Point{-280, 100}},
      {"79 px of the 440 box", Point{100, 961}, std::nullopt},
      {"-100.5 with no area there", Point{-100.5, 0}, Point{-101, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(accept_saved_point(c.saved, kScreen), c.expected) << c.name;
}

TEST(StateFiles, WriteTheDocumentedBytes) {
  EXPECT_EQ(full_state_text({120, -80, 900, 700}),
            "{\"x\":120.0,\"y\":-80.0,\"width\":900.0,\"height\":700.0}\n");
  EXPECT_EQ(full_state_text({round_half_away(-0.4), 0, 680, 620}),
            "{\"x\":0.0,\"y\":0.0,\"width\":680.0,\"height\":620.0}\n");
  EXPECT_EQ(mini_state_text({100.5, -3.25}), "{\"x\":100.5,\"y\":-3.25}\n");
}

TEST(StateFiles, ReadAnythingElseAsAbsent) {
  TempDir dir;
  const auto path = dir.path() / "window-state.json";
  struct Case {
    const char* text;
    std::optional<Bounds> expected;
  };
  const Case cases[] = {
      {"{\"x\":1,\"y\":2,\"width\":900,\"height\":700}", Bounds{1, 2, 900, 700}},
      {"{\"height\":700,\"other\":\"x\",\"width\":900.5,\"y\":2,\"x\":1}",
       Bounds{1, 2, 900.5, 700}},
      {"{\"x\":1,\"y\":2,\"width\":900}", std::nullopt},
      {"{\"x\":\"1\",\"y\":2,\"width\":900,\"height\":700}", std::nullopt},
      {"{\"x\":1,\"y\":2,\"width\":900,\"height\":null}", std::nullopt},
      {"[1,2,900,700]", std::nullopt},
      {"{\"x\":1,", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    write_text(path, c.text);
    EXPECT_EQ(read_full_state(path), c.expected) << c.text;
  }
  EXPECT_EQ(read_full_state(dir.path() / "missing.json"), std::nullopt);
  std::filesystem::create_directory(dir.path() / "folder.json");
  EXPECT_EQ(read_full_state(dir.path() / "folder.json"), std::nullopt);
  write_text(path, "{\"x\":-3.5,\"y\":7}");
  EXPECT_EQ(read_mini_state(path), (Point{-3.5, 7}));
}

TEST(StateFiles, ReplaceAtomicallyWithOwnerOnlyMode) {
  TempDir dir;
  const auto path = dir.path() / "mini-window-state.json";
  write_text(path, "old");
  ::chmod(path.c_str(), 0644);

  ASSERT_TRUE(write_state_file(path, "new\n"));
  EXPECT_EQ(read_text(path), "new\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "mini-window-state.json.tmp"));

  EXPECT_FALSE(write_state_file(dir.path() / "no-such-folder" / "x.json", "x"));
}

class WindowModeTest : public ::testing::Test {
 protected:
  WindowModeTest() {
    app.states().manage(std::make_shared<WindowMode>());
    app.states().manage(std::make_shared<shell::Shell>());
    app.set_data_dir(dir.path() / "data");
    window.update([](FakeWindowState& s) { s.monitors = {{{0, 0, 1920, 1040}, 1}}; });
  }

  WindowMode& mode() { return app.state<WindowMode>(); }
  std::filesystem::path full_file() const { return dir.path() / "data" / "window-state.json"; }
  std::filesystem::path mini_file() const { return dir.path() / "data" / "mini-window-state.json"; }
  std::vector<std::string> mode_events() const {
    std::vector<std::string> modes;
    for (const auto& e : app.emitted()) {
      if (e.event == "quillet:window-mode") modes.push_back(e.payload.get<std::string>());
    }
    return modes;
  }

  TempDir dir;
  FakeApp app;
  FakeWindow& window = app.add_window();
};

TEST_F(WindowModeTest, SavingInFullModeKeepsUnroundedBoundsAndWritesRoundedOnes) {
  window.update([](FakeWindowState& s) { s.scale = 2; });
  window.place({100.5, 50.25, 900.4, 700.6});

  save_window_geometry(app, mode(), window);

  EXPECT_EQ(mode().read().saved_full, (Bounds{100.5, 50.25, 900.4, 700.6}));
  EXPECT_EQ(read_text(full_file()), "{\"x\":101.0,\"y\":50.0,\"width\":900.0,\"height\":701.0}\n");
}

TEST_F(WindowModeTest, SavingInFullModeSkipsMinimizedMaximizedAndFullScreen) {
  window.place({100, 100, 900, 700});
  for (auto flag :
       {&FakeWindowState::minimized, &FakeWindowState::maximized, &FakeWindowState::fullscreen}) {
    window.update([&](FakeWindowState& s) {
      s.minimized = s.maximized = s.fullscreen = false;
      s.*flag = true;
    });
    save_window_geometry(app, mode(), window);
  }
  EXPECT_EQ(mode().read().saved_full, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(full_file()));
}

TEST_F(WindowModeTest, ImplausibleBoundsAreRememberedButNotWritten) {
  window.place({4000, 100, 900, 700});
  save_window_geometry(app, mode(), window);
  EXPECT_EQ(mode().read().saved_full, (Bounds{4000, 100, 900, 700}));
  EXPECT_FALSE(std::filesystem::exists(full_file()));
}

TEST_F(WindowModeTest, MiniPositionOffEveryWorkAreaKeepsThePreviousFile) {
  mode().update([](WindowModeInner& i) { i.in_mini = true; });
  window.place({300.5, 200, 360, 440});
  save_window_geometry(app, mode(), window);
  EXPECT_EQ(read_text(mini_file()), "{\"x\":300.5,\"y\":200.0}\n");

  window.place({1841, 200, 360, 440});
  save_window_geometry(app, mode(), window);
  EXPECT_EQ(read_text(mini_file()), "{\"x\":300.5,\"y\":200.0}\n");
}

TEST_F(WindowModeTest, NoDataFolderMeansNoFiles) {
  app.fail_data_dir("no home");
  window.place({100, 100, 900, 700});
  save_window_geometry(app, mode(), window);
  EXPECT_EQ(mode().read().saved_full, (Bounds{100, 100, 900, 700}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
}

TEST_F(WindowModeTest, MaximizedFullWindowToMiniAndBack) {
  window.place({200, 150, 1000, 800});
  window.maximize_over({0, 0, 1920, 1040});

  enter_mini_mode(app, mode(), window, false);

  EXPECT_EQ(window.calls(),
            (Calls{"unmaximize", "set_min_size 360x440", "set_size 360x440", "set_position 840,150",
                   "set_max_size 360x440", "set_maximizable false", "set_always_on_top true",
                   "set_size 360x440"}));
  EXPECT_EQ(mode().read().saved_full, (Bounds{200, 150, 1000, 800}));
  EXPECT_TRUE(mode().read().in_mini);
  EXPECT_FALSE(mode().read().from_tray);
  EXPECT_EQ(read_text(full_file()),
            "{\"x\":200.0,\"y\":150.0,\"width\":1000.0,\"height\":800.0}\n");

  window.clear_calls();
  enter_full_mode(app, mode(), window);

  EXPECT_EQ(window.calls(),
            (Calls{"set_always_on_top false", "set_max_size none", "set_maximizable true",
                   "set_min_size 680x620", "set_size 1000x800", "set_position 200,150"}));
  const auto state = window.state();
  EXPECT_FALSE(state.maximized);
  EXPECT_EQ(state.size.width, 1000);
  EXPECT_EQ(read_text(mini_file()), "{\"x\":840.0,\"y\":150.0}\n");
  EXPECT_EQ(mode_events(), (Calls{"mini", "full"}));
}

TEST_F(WindowModeTest, FullScreenIsLeftBeforeUnmaximizing) {
  window.update([](FakeWindowState& s) { s.fullscreen = s.maximized = true; });
  enter_mini_mode(app, mode(), window, true);
  const auto calls = window.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "set_fullscreen false");
  EXPECT_EQ(calls[1], "unmaximize");
  EXPECT_TRUE(mode().read().from_tray);
}

TEST_F(WindowModeTest, MiniPositionComesFromTheFileThenTheFullWindowThenTheDefault) {
  std::filesystem::create_directories(dir.path() / "data");
  window.place({100, 100, 900, 700});

  write_text(mini_file(), "{\"x\":500.4,\"y\":300.5}");
  enter_mini_mode(app, mode(), window, false);
  EXPECT_EQ(window.calls()[2], "set_position 500,301");

  enter_full_mode(app, mode(), window);
  write_text(mini_file(), "{\"x\":5000,\"y\":300}");  // off every monitor
  window.clear_calls();
  enter_mini_mode(app, mode(), window, false);
  EXPECT_EQ(window.calls()[2], "set_position 640,100");  // right edges meet

  enter_full_mode(app, mode(), window);
  std::filesystem::remove(mini_file());
  mode().update([](WindowModeInner& i) { i.saved_full.reset(); });
  window.fail("outer_position");
  window.clear_calls();
  enter_mini_mode(app, mode(), window, false);
  EXPECT_EQ(window.calls()[2], "set_position 420,100");
}

TEST_F(WindowModeTest, RepeatedRequestsOnlyRewriteFromTrayAndBroadcast) {
  enter_full_mode(app, mode(), window);
  EXPECT_TRUE(window.calls().empty());

  enter_mini_mode(app, mode(), window, true);
  window.clear_calls();
  enter_mini_mode(app, mode(), window, false);
  EXPECT_TRUE(window.calls().empty());
  EXPECT_FALSE(mode().read().from_tray);
  EXPECT_EQ(mode_events(), (Calls{"full", "mini", "mini"}));
}

TEST_F(WindowModeTest, FullModeWithoutSavedBoundsKeepsPositionAndGrowsToTheMinimum) {
  mode().update([](WindowModeInner& i) { i.in_mini = true; });
  window.place({700, 50, 360, 440});
  enter_full_mode(app, mode(), window);
  EXPECT_EQ(window.calls(), (Calls{"set_always_on_top false", "set_max_size none",
                                   "set_maximizable true", "set_min_size 680x620"}));
  EXPECT_EQ(window.state().size.width, 680);
  EXPECT_EQ(window.state().position.x, 700);
}

TEST_F(WindowModeTest, BurstOfMovesSavesOnceAfterTheLast) {
  window.place({100, 100, 900, 700});
  for (int i = 0; i < 20; ++i) {
    window.place({100.0 + i, 100, 900, 700});
    schedule_placement_save(app);
  }
  EXPECT_EQ(app.pending_detached(),
            std::vector<std::chrono::milliseconds>(20, kPlacementSaveDelay));

  for (int i = 0; i < 19; ++i) app.run_next_detached();
  EXPECT_FALSE(std::filesystem::exists(full_file()));
  EXPECT_EQ(mode().read().saved_full, std::nullopt);

  app.run_next_detached();
  EXPECT_EQ(read_text(full_file()), "{\"x\":119.0,\"y\":100.0,\"width\":900.0,\"height\":700.0}\n");
}

TEST_F(WindowModeTest, SetWindowModeTreatsEveryOtherWordAsFull) {
  const std::pair<const char*, bool> cases[] = {
      {"mini", true}, {"MINI", false}, {"", false}, {"full", false}, {"Mini ", false}};
  for (const auto& [word, mini] : cases) {
    enter_mini_mode(app, mode(), window, true);
    EXPECT_TRUE(set_window_mode(app, word).json.is_null()) << word;
    EXPECT_EQ(mode().read().in_mini, mini) << word;
    EXPECT_FALSE(mode().read().from_tray) << word;
    EXPECT_EQ(get_window_mode(app).json, mini ? "mini" : "full") << word;
  }
}

TEST_F(WindowModeTest, SetThemeKnowsThreeWords) {
  const std::pair<const char*, const char*> cases[] = {{"light", "set_theme light"},
                                                       {"dark", "set_theme dark"},
                                                       {"system", "set_theme system"},
                                                       {"Dark", nullptr},
                                                       {"", nullptr},
                                                       {"auto", nullptr}};
  for (const auto& [word, call] : cases) {
    window.clear_calls();
    EXPECT_TRUE(set_theme(app, word).json.is_null()) << word;
    EXPECT_EQ(window.calls(), call ? Calls{call} : Calls{}) << word;
  }
  window.fail("set_theme", "theme refused");
  EXPECT_EQ(set_theme(app, "dark").error, "theme refused");
}

TEST_F(WindowModeTest, PageReadyShowsUnlessStartedHidden) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"quillett"}, true},
      {{"quillett", "--hidden"}, false},
      {{"--hidden"}, false},
      {{"quillett", "--hidden=1"}, true},
      {{"quillett", "--HIDDEN"}, true},
  };
  for (const auto& [args, shows] : cases) {
    FakeApp other(args);
    FakeWindow& w = other.add_window();
    EXPECT_TRUE(page_ready(other).json.is_null());
    EXPECT_EQ(w.calls(), shows ? Calls{"show"} : Calls{}) << args.back();
  }
  window.fail("show", "cannot show");
  EXPECT_EQ(page_ready(app).error, "cannot show");
}

TEST(WindowModeCommands, AnswerNoWindowWithoutTheMainWindow) {
  FakeApp app;
  app.states().manage(std::make_shared<WindowMode>());
  app.add_window("other");
  EXPECT_EQ(set_window_mode(app, "mini").error, "no window");
  EXPECT_EQ(set_theme(app, "dark").error, "no window");
  EXPECT_EQ(page_ready(app).error, "no window");
  EXPECT_EQ(get_window_mode(app).json, "full");
}

TEST_F(WindowModeTest, DidCopyHidesByPolicyModeAndOrigin) {
  shell::on_tray_host_change(app, true);
  using enum shell::MiniHidePolicy;
  struct Case {
    shell::MiniHidePolicy policy;
    bool in_mini;
    bool from_tray;
    bool hides;
  };
  const Case cases[] = {
      {Hotkey, true, true, true},  {Hotkey, true, false, false}, {Hotkey, false, false, false},
      {Always, true, false, true}, {Always, true, true, true},   {Always, false, false, false},
      {Never, true, true, false},  {Never, true, false, false},
  };
  for (const auto& c : cases) {
    app.state<shell::Shell>().update([&](shell::ShellInner& s) { s.mini_hide_policy = c.policy; });
    mode().update([&](WindowModeInner& i) {
      i.in_mini = c.in_mini;
      i.from_tray = c.from_tray;
    });
    window.update([](FakeWindowState& s) { s.visible = true; });

    EXPECT_TRUE(did_copy(app).json.is_null());
    const auto pending = app.pending_detached();
    EXPECT_EQ(pending, c.hides ? std::vector{kHideAfterCopyDelay}
                               : std::vector<std::chrono::milliseconds>{});
    mode().update([](WindowModeInner& i) { i.in_mini = false; });  // back to full meanwhile
    app.run_detached_tasks();
    EXPECT_EQ(window.state().visible, !c.hides)
        << static_cast<int>(c.policy) << " " << c.in_mini << " " << c.from_tray;
  }
}

// A hidden window is only reachable through the tray icon, so without a host
// showing it the window goes to the taskbar, as a close does; the host's last
// report counts at the moment of the hide.
TEST_F(WindowModeTest, DidCopyIconifiesWhileNoTrayHostShowsTheItem) {
  struct Case {
    const char* name;
    std::vector<bool> reports;  // what the tray told, in order; empty: nothing yet
    bool hidden;
  };
  const Case cases[] = {
      {"no report yet", {}, false},  // first: the cases after it go on from the last report
      {"no host", {false}, false},
      {"a host", {true}, true},
      {"the host went away", {true, false}, false},
      {"a host came later", {false, true}, true},
  };
  app.state<shell::Shell>().update(
      [](shell::ShellInner& s) { s.mini_hide_policy = shell::MiniHidePolicy::Always; });
  mode().update([](WindowModeInner& i) { i.in_mini = true; });
  FakeTray* tray = static_cast<FakeTray*>(app.create_tray(shell::make_tray_config(app)).value());
  for (const auto& c : cases) {
    window.update([](FakeWindowState& s) {
      s.visible = true;
      s.minimized = false;
    });
    did_copy(app);
    // The tray reports while the hide waits.
    for (bool available : c.reports) tray->set_host_available(available);
    app.run_detached_tasks();
    EXPECT_EQ(window.state().visible, !c.hidden) << c.name;
    EXPECT_EQ(window.state().minimized, !c.hidden) << c.name;
  }
}

}  // namespace
}  // namespace quillett::window_mode
