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

TEST(ApplicationLayout, TheLauncherFindsTheApplicationInItsOwnFolderUnderTheSamePrefix) {
  const auto application = application_beside("/opt/q/bin/quillett");
  EXPECT_EQ(application.filename(), "quillett");
  EXPECT_EQ(application, application.lexically_normal());
  EXPECT_NE(application.parent_path(), "/opt/q/bin");
  // Relative to the launcher: the same tree unpacked elsewhere works the same.
  EXPECT_EQ(application_beside("/tmp/x/opt/q/bin/quillett"),
            "/tmp/x" / application.relative_path());
}

// Entries that outlive the process (autostart) name the command users start.
TEST(ApplicationLayout, TheFullApplicationIsStartedByItsLauncherWhenThatIsInPlace) {
  fake::TempDir dir;
  const auto& root = dir.path();
  // One tree per case: the launcher at <tree>/bin/quillett, the application beside it.
  const auto launcher = [&](const char* tree) { return root / tree / "bin" / "quillett"; };
  const auto application = [&](const char* tree) { return application_beside(launcher(tree)); };
  make_file(launcher("installed"), 0755);
  make_file(application("installed"), 0755);
  make_file(application("plain"), 0755);  // no launcher beside
  make_file(launcher("denied"), 0644);    // launcher not executable
  make_file(application("denied"), 0755);
  std::filesystem::create_directories(launcher("folder"));  // not a program
  make_file(application("folder"), 0755);
  // A program at the application's depth but not in its place, with a launcher in reach.
  const auto stray = application("stray").parent_path().parent_path() / "other" / "quillett";
  make_file(launcher("stray"), 0755);
  make_file(stray, 0755);

  struct Case {
    std::filesystem::path executable;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {application("installed"), launcher("installed")},
      {launcher("installed"), launcher("installed")},
      {application("plain"), application("plain")},
      {application("denied"), application("denied")},
      {application("folder"), application("folder")},
      {stray, stray},
      {"/usr/lib/libexec/other", "/usr/lib/libexec/other"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(public_command_for(c.executable), c.expected) << c.executable;
}

}  // namespace
}  // namespace quillett::platform
