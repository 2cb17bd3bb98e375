#include "platform/application_layout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fake/temp_dir.h"

namespace quillett::platform {
namespace {

void make_file(const std::filesystem::path& path, mode_t mode) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/true\n";
  ::chmod(path.c_str(), mode);
}

TEST(ApplicationLayout, TheLauncherExecsTheApplicationInItsLibexecFolder) {
  EXPECT_EQ(application_beside("/opt/q/bin/quillett"), "/opt/q/bin/libexec/quillett");
}

// Entries that outlive the process (autostart) name the command users start.
TEST(ApplicationLayout, TheFullApplicationIsStartedByItsLauncherWhenThatIsInPlace) {
  fake::TempDir dir;
  const auto root = dir.path();
  make_file(root / "bin" / "quillett", 0755);
  make_file(root / "bin" / "libexec" / "quillett", 0755);
  make_file(root / "plain" / "libexec" / "quillett", 0755);  // no launcher beside
  make_file(root / "denied" / "quillett", 0644);             // launcher not executable
  make_file(root / "denied" / "libexec" / "quillett", 0755);
  std::filesystem::create_directories(root / "folder" / "quillett");  // not a program
  make_file(root / "folder" / "libexec" / "quillett", 0755);

  struct Case {
    std::filesystem::path executable;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {root / "bin" / "libexec" / "quillett", root / "bin" / "quillett"},
      {root / "bin" / "quillett", root / "bin" / "quillett"},
      {root / "plain" / "libexec" / "quillett", root / "plain" / "libexec" / "quillett"},
      {root / "denied" / "libexec" / "quillett", root / "denied" / "libexec" / "quillett"},
      {root / "folder" / "libexec" / "quillett", root / "folder" / "libexec" / "quillett"},
      {"/usr/lib/libexec/other", "/usr/lib/libexec/other"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(public_command_for(c.executable), c.expected) << c.executable;
}

}  // namespace
}  // namespace quillett::platform
