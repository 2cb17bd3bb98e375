#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/fake/temp_dir.h"

namespace quillett::platform {
namespace {

namespace fs = std::filesystem;

std::string content_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AtomicFile, AWriteOfOnePathGoesOnWhileAnotherPathIsBeingWritten) {
  fake::TempDir dir;
  const fs::path held = dir.path() / "large.json";
  // The first write's temporary file is a pipe: its open waits until the test reads.
  ASSERT_EQ(::mkfifo((held.string() + ".tmp").c_str(), 0600), 0);
  std::thread holding([&] { write_file_atomic(held, "held"); });

  auto other = std::async(std::launch::async,
                          [&] { return write_file_atomic(dir.path() / "small.json", "{}"); });
  const bool finished = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready;

  // Lets the held write through (its sync of a pipe fails; only its pipe goes).
  const int fd = ::open((held.string() + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[16];
  while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
  }
  if (fd >= 0) ::close(fd);
  holding.join();

  ASSERT_TRUE(finished);
  EXPECT_EQ(other.get(), "");
  EXPECT_EQ(content_of(dir.path() / "small.json"), "{}");
  EXPECT_FALSE(fs::exists(held.string() + ".tmp"));
}

// Installs a failing device for one test and takes it away again.
class FaultyDevice {
 public:
  explicit FaultyDevice(FileWriteFaultHook hook) { set_file_write_fault(std::move(hook)); }
  ~FaultyDevice() { set_file_write_fault({}); }
  FaultyDevice(const FaultyDevice&) = delete;
  FaultyDevice& operator=(const FaultyDevice&) = delete;
};

FileWriteFaultHook fail_step(std::string step, int error) {
  return [step = std::move(step), error](std::string_view at, const fs::path&) {
    return at == step ? FileWriteFault{error, std::nullopt} : FileWriteFault{};
  };
}

TEST(AtomicFile, AFailedStepLeavesTheEarlierFileAndNoTemporaryFile) {
  struct Case {
    std::string step;
    int error;
    bool no_space;
  };
  const Case cases[] = {
      {"open", EROFS, false}, {"write", ENOSPC, true},  {"write", EDQUOT, true},
      {"sync", EIO, false},   {"rename", EROFS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step + " " + std::to_string(c.error));
    fake::TempDir dir;
    const fs::path target = dir.path() / "mirror.json";
    ASSERT_EQ(write_file_atomic(target, "earlier"), "");
    FileWriteOutcome outcome;
    {
      FaultyDevice device(fail_step(c.step, c.error));
      outcome = write_file_atomic_checked(target, "later");
    }
    EXPECT_EQ(outcome.code, c.error);
    EXPECT_EQ(outcome.no_space(), c.no_space);
    EXPECT_EQ(outcome.text, os_error_text(c.error));
    EXPECT_EQ(content_of(target), "earlier");
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
  }
}

TEST(AtomicFile, AShortWriteThatRunsOutOfRoomIsNoSpaceAndTheEarlierFileStays) {
  fake::TempDir dir;
  const fs::path target = dir.path() / "mirror.json";
  ASSERT_EQ(write_file_atomic(target, "earlier"), "");
  int calls = 0;
  FileWriteOutcome outcome;
  {
    FaultyDevice device([&](std::string_view step, const fs::path&) {
      if (step != "write") return FileWriteFault{};
      return ++calls == 1 ? FileWriteFault{std::nullopt, 3} : FileWriteFault{ENOSPC, std::nullopt};
    });
    outcome = write_file_atomic_checked(target, "a longer text");
  }
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(outcome.no_space());
  EXPECT_EQ(content_of(target), "earlier");
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

TEST(AtomicFile, ShortWritesThatGoOnWriteEveryByte) {
  fake::TempDir dir;
  const fs::path target = dir.path() / "mirror.json";
  int calls = 0;
  FileWriteOutcome outcome;
  {
    FaultyDevice device([&](std::string_view step, const fs::path&) {
      if (step == "write") ++calls;
      return step == "write" ? FileWriteFault{std::nullopt, 2} : FileWriteFault{};
    });
    outcome = write_file_atomic_checked(target, "0123456789");
  }
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(content_of(target), "0123456789");
}

TEST(AtomicFile, TheFolderIsSyncedAfterTheRenameAndItsFailureIsReported) {
  fake::TempDir dir;
  const fs::path target = dir.path() / "mirror.json";
  std::vector<std::string> steps;
  {
    FaultyDevice device([&](std::string_view step, const fs::path&) {
      if (steps.empty() || steps.back() != step) steps.emplace_back(step);
      return step == "sync-folder" ? FileWriteFault{EIO, std::nullopt} : FileWriteFault{};
    });
    const FileWriteOutcome outcome = write_file_atomic_checked(target, "new");
    EXPECT_EQ(outcome.code, EIO);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"open", "write", "sync", "rename", "sync-folder"}));
  // The rename happened; only its durability is in doubt, which the caller was told.
  EXPECT_EQ(content_of(target), "new");
  EXPECT_EQ(write_file_atomic(target, "again"), "");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillett::platform
