#include "platform/data_home.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quillett::platform {
namespace {

// Sets or clears one variable for the scope, restoring it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The launcher and the application must agree on this folder, or a second
// launch would look for the first instance in the wrong place.
TEST(DataHome, FollowsXdgDataHomeWhenAbsoluteElseTheHomeFolder) {
  const std::string user_home = ::getpwuid(::getuid())->pw_dir;
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/a", "/data/xdg"},
      {"relative/xdg", "/home/a", "/home/a/.local/share"},
      {"", "/home/a", "/home/a/.local/share"},
      {std::nullopt, "/home/a", "/home/a/.local/share"},
      {std::nullopt, std::nullopt, user_home + "/.local/share"},
  };
  for (const Case& c : cases) {
    ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(data_home().string(), c.expected)
        << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace quillett::platform
