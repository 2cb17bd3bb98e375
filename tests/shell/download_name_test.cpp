/*
 * Covers where a download is saved: unique_download_path() turns a suggested name into a free path
 * inside a folder, and downloads_folder() chooses and creates the folder. The first learns which
 * files exist through a callback, so its table needs no disk; the second works on a real temporary
 * home, made afresh for each test.
 */
#include "platform/download_name.h"

#include <gtest/gtest.h>

#include <fstream>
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
  // Stands in for the disk: a path exists when the case lists its name as taken.
  auto exists = [&](const std::filesystem::path& path) { return taken.contains(path); };
  EXPECT_EQ(unique_download_path(folder, c.suggested, exists), folder / c.expected);
}

// The plain name is tried first, then (1), (2) and so on, placed before the last extension only; a
// leading dot does not start an extension. Folder parts are dropped at either kind of slash, and a
// name with nothing usable left or with a line break becomes "download", which is numbered like
// others.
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

class DownloadsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ =
        std::filesystem::temp_directory_path() /
        ("quillett-downloads-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The path can repeat between runs, so leftovers of an interrupted one are cleared first.
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  std::filesystem::path home_;
};

TEST_F(DownloadsFolder, WithoutAConfiguredFolderMakesOneInHomeRatherThanUsingHome) {
  EXPECT_EQ(downloads_folder("", home_), home_ / "Downloads");
  EXPECT_TRUE(std::filesystem::is_directory(home_ / "Downloads"));
}

TEST_F(DownloadsFolder, TakesTheConfiguredFolderAndMakesItWhenMissing) {
  EXPECT_EQ(downloads_folder(home_ / "Saved files", home_), home_ / "Saved files");
  EXPECT_TRUE(std::filesystem::is_directory(home_ / "Saved files"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "Downloads"));
}

TEST_F(DownloadsFolder, FallsBackToHomeDownloadsAndGivesNothingWhenThatIsAFile) {
  // No folder can be made beneath a regular file, which forces the fallback.
  std::ofstream(home_ / "blocker") << "x";
  EXPECT_EQ(downloads_folder(home_ / "blocker" / "inside", home_), home_ / "Downloads");
  // The call above created this folder, and a file cannot take its name until it is gone.
  std::filesystem::remove(home_ / "Downloads");
  std::ofstream(home_ / "Downloads") << "x";
  EXPECT_EQ(downloads_folder("", home_), std::filesystem::path());
}

}  // namespace
}  // namespace quillett::platform
