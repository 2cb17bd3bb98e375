#include "platform/download_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quillett::platform {
namespace {

struct NameCase {
  std::string suggested;
  std::vector<std::string> taken;
  std::string expected;
};

class UniqueDownloadPath : public ::testing::TestWithParam<NameCase> {};

TEST_P(UniqueDownloadPath, PicksTheFirstFreeName) {
  const NameCase& c = GetParam();
  const std::filesystem::path folder = "/home/u/Downloads";
  std::set<std::filesystem::path> taken;
  for (const auto& name : c.taken) taken.insert(folder / name);
  auto exists = [&](const std::filesystem::path& path) { return taken.contains(path); };
  EXPECT_EQ(unique_download_path(folder, c.suggested, exists), folder / c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UniqueDownloadPath,
    ::testing::Values(
        NameCase{"quillet-full-backup-2026-12-15.json", {}, "quillet-full-backup-2026-12-15.json"},
        NameCase{"backup.json", {"backup.json"}, "backup (1).json"},
        NameCase{"backup.json", {"backup.json", "backup (1).json"}, "backup (2).json"},
        NameCase{"backup.json", {"backup (1).json"}, "backup.json"},
        NameCase{"notes", {"notes"}, "notes (1)"},
        NameCase{"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
        NameCase{".profile", {".profile"}, ".profile (1)"},
        NameCase{"../../.bashrc", {}, ".bashrc"}, NameCase{"/etc/passwd", {}, "passwd"},
        NameCase{"..\\..\\evil.json", {}, "evil.json"}, NameCase{"folder/", {}, "download"},
        NameCase{"..", {}, "download"}, NameCase{"", {"download"}, "download (1)"},
        NameCase{"bad\nname.json", {}, "download"},
        NameCase{"话术备份.json", {"话术备份.json"}, "话术备份 (1).json"}));

}  // namespace
}  // namespace quillett::platform
