/*
 * Tests how a login autostart entry is built, written, read back and removed. The cases go from
 * quoting a single argument, through the full entry text, to files on disk. The disk tests point
 * XDG_CONFIG_HOME or HOME at a temporary folder, so the real user configuration stays untouched.
 * The environment and the umask belong to the whole process, so each test that changes them puts
 * them back before it ends.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/fake/temp_dir.h"
#include "platform/xdg_autostart.h"

namespace quillett::platform {
namespace {

using fake::TempDir;

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may stop being valid
  // once setenv or unsetenv runs. An empty old_ means the variable was unset, which the destructor
  // restores as unset rather than as an empty string.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Not copied, so the caller's string must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Binary mode keeps the bytes exact for comparison. A file that can't be opened reads as an empty
// string.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The lambda captures the path by value, since it can be called after this function's parameter is
// gone.
XdgAutostart autostart_for(const std::string& executable) {
  return XdgAutostart({"dev.quillett.desktop", "Quillett", {"--hidden"}, [executable] {
                         return Result<std::filesystem::path>(executable);
                       }});
}

// Quoting and percent doubling are independent: 100% becomes 100%% without quotes, while 50% off
// needs both because of its space. An empty argument becomes a bare pair of quotes, so it still
// counts as an argument.
TEST(QuoteExecArgument, QuotesOnlyWhatNeedsIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/quillett", "/usr/bin/quillett"},
      {"--hidden", "--hidden"},
      {"/opt/My App/quillett", "\"/opt/My App/quillett\""},
      {"a\"b", "\"a\\\"b\""},
      {"a$b", "\"a\\$b\""},
      {"a\\b", "\"a\\\\b\""},
      {"a`b", "\"a\\`b\""},
      {"it's", "\"it's\""},
      {"~/bin/q", "\"~/bin/q\""},
      {"100%", "100%%"},
      {"50% off", "\"50%% off\""},
      {"", "\"\""},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quote_exec_argument(argument), quoted) << argument;
  }
}

TEST(XdgAutostart, EntryNamesTheRealExecutableItsIconAndTheHiddenFlag) {
  EXPECT_EQ(autostart_for("/usr/bin/quillett").entry_text().value(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quillett\n"
            "Icon=dev.quillett.desktop\n"
            "TryExec=/usr/bin/quillett\n"
            "Exec=/usr/bin/quillett --hidden\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

// Two layers apply in order. For /opt/a\b, Exec quoting doubles the backslash to two, then key
// file escaping doubles each of those, giving four; TryExec skips the first layer and ends with
// two.
TEST(XdgAutostart, KeyFileEscapingComesOnTopOfTheExecQuoting) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/My App/q", "Exec=\"/opt/My App/q\" --hidden\n"},
      {"/opt/a\\b", "Exec=\"/opt/a\\\\\\\\b\" --hidden\n"},  // four backslashes
      {"/opt/$x", "Exec=\"/opt/\\\\$x\" --hidden\n"},
      {"/opt/\"q\"", "Exec=\"/opt/\\\\\"q\\\\\"\" --hidden\n"},
      {"/opt/caf\xC3\xA9/q", "Exec=/opt/caf\xC3\xA9/q --hidden\n"},
      // TryExec is a plain path: only the key file's escaping.
      {"/opt/My App/q", "TryExec=/opt/My App/q\n"},
      {"/opt/a\\b", "TryExec=/opt/a\\\\b\n"},
  };
  for (const auto& [path, line] : cases) {
    const auto text = autostart_for(path).entry_text();
    ASSERT_TRUE(text) << path;
    EXPECT_NE(text->find(line), std::string::npos) << *text;
  }
}

TEST(XdgAutostart, RefusesPathsTheEntryCannotCarry) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  // A raw newline would end the Exec line and let the rest be read as another key. The last path
  // is not valid UTF-8, unlike the accented one accepted above.
  for (const char* path :
       {"/opt/a\nExec=/bin/evil", "/opt/a\rb", "/opt/a\tb", "/opt/\x7f", "/opt/\xFF\xFE"}) {
    auto autostart = autostart_for(path);
    EXPECT_FALSE(autostart.entry_text()) << path;
    EXPECT_FALSE(autostart.enable()) << path;
    EXPECT_FALSE(
        std::filesystem::exists(dir.path() / "autostart" / "dev.quillett.desktop.desktop"));
  }
}

TEST(XdgAutostart, EnableDisableAndReadBackInTheConfigFolder) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  const auto file = dir.path() / "autostart" / "dev.quillett.desktop.desktop";
  auto autostart = autostart_for("/usr/bin/quillett");
  EXPECT_EQ(autostart.entry_path().value(), file);

  EXPECT_FALSE(autostart.is_enabled().value());
  ASSERT_TRUE(autostart.enable());
  EXPECT_TRUE(autostart.is_enabled().value());
  EXPECT_EQ(read_text(file), autostart.entry_text().value());
  ASSERT_TRUE(autostart.enable());  // again: replaced, still one file
  // Counts everything in the folder, so a leftover temporary file would fail this too.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);

  ASSERT_TRUE(autostart.disable());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(autostart.is_enabled().value());
  // Disabling with no entry present still succeeds.
  EXPECT_TRUE(autostart.disable());
}

TEST(XdgAutostart, AFolderItCreatesIsPrivateWhateverTheUmask) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  // With a zero umask nothing is masked off, so the 0700 checked below has to come from the mode
  // the code itself sets. The umask is restored before the first ASSERT, which would return early
  // on failure.
  const mode_t previous = ::umask(0);
  auto enabled = autostart_for("/usr/bin/quillett").enable();
  ::umask(previous);
  ASSERT_TRUE(enabled);
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "autostart").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(XdgAutostart, AnEntrySwitchedOffByTheDesktopReadsAsOff) {
  TempDir dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  auto autostart = autostart_for("/usr/bin/quillett");
  const auto file = autostart.entry_path().value();
  std::filesystem::create_directories(file.parent_path());
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nExec=q\n", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Other]\nHidden=true\n[Desktop Entry]\nExec=q\n", true},
  };
  for (const auto& [text, on] : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // is_enabled reads it. In the last case Hidden=true sits in another group and must not count.
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(autostart.is_enabled().value(), on) << text;
  }
}

TEST(XdgAutostart, FallsBackToHomeWhenTheConfigVariableIsUnsetOrRelative) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  for (const std::optional<std::string>& value :
       {std::optional<std::string>{}, {"relative/config"}}) {
    ScopedEnv config("XDG_CONFIG_HOME", value);
    EXPECT_EQ(autostart_for("/q").entry_path().value(),
              dir.path() / ".config" / "autostart" / "dev.quillett.desktop.desktop");
  }
}

TEST(XdgAutostart, RunningExecutableIsThisProcess) {
  const auto path = running_executable();
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->is_absolute());
  EXPECT_TRUE(std::filesystem::exists(*path));
}

}  // namespace
}  // namespace quillett::platform
