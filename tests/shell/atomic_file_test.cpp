/*
 * Exercises write_file_atomic and its checked variant in a temporary folder, with a fault hook
 * standing in for a bad device. The writer goes through open, write, sync, rename and sync-folder,
 * using a neighbour of the target with ".tmp" added, and asks the hook at each step. The hook can
 * block, return an error code, or limit how many bytes one write takes. Tests then look at the
 * outcome, the target's content and whether the temporary file is gone.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/fake/temp_dir.h"

namespace quillett::platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string content_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Installs a failing device for one test and takes it away again.
class FaultyDevice {
 public:
  explicit FaultyDevice(FileWriteFaultHook hook) { set_file_write_fault(std::move(hook)); }
  // Clearing the hook in the destructor also covers a test that returns early from a failed
  // assertion, so the fault cannot leak into the next test.
  ~FaultyDevice() { set_file_write_fault({}); }
  FaultyDevice(const FaultyDevice&) = delete;
  FaultyDevice& operator=(const FaultyDevice&) = delete;
};

// The returned hook fails at the named step each time it is reached and lets the other steps
// through. It keeps its own copy of the name, since it is called after this function has returned.
FileWriteFaultHook fail_step(std::string step, int error) {
  return [step = std::move(step), error](std::string_view at, const fs::path&) {
    return at == step ? FileWriteFault{error, std::nullopt} : FileWriteFault{};
  };
}

TEST(AtomicFile, AWriteOfOnePathGoesOnWhileAnotherPathIsBeingWritten) {
  fake::TempDir dir;
  const fs::path held = dir.path() / "large.json";
  // The first write stops inside its write step until the test lets it go on.
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The hook may see several write steps for the same file, and setting a promise twice throws.
  std::once_flag entered_once;
  FaultyDevice device([&](std::string_view step, const fs::path& target) {
    if (step == "write" && target == held) {
      std::call_once(entered_once, [&] { entered.set_value(); });
      released.wait();
    }
    return FileWriteFault{};
  });
  std::string held_result = "not run";
  std::thread holding([&] { held_result = write_file_atomic(held, "held"); });
  // The time limit turns a writer that never arrives into a failed assertion instead of a hung
  // test.
  const bool holding_entered =
      entered.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;

  auto other = std::async(std::launch::async,
                          [&] { return write_file_atomic(dir.path() / "small.json", "{}"); });
  const bool finished = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Sampled before the release: the target does not exist until the rename, so its absence shows
  // that the first write was still held.
  const bool held_still_running = !fs::exists(held);

  // Release and join come before the assertions. A failed ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole program.
  release.set_value();
  holding.join();

  ASSERT_TRUE(holding_entered);
  ASSERT_TRUE(finished);
  EXPECT_TRUE(held_still_running) << "the other write went on while this one was held";
  EXPECT_EQ(other.get(), "");
  EXPECT_EQ(content_of(dir.path() / "small.json"), "{}");
  EXPECT_EQ(held_result, "");
  EXPECT_EQ(content_of(held), "held");
  EXPECT_FALSE(fs::exists(held.string() + ".tmp"));
}

TEST(AtomicFile, WhatIsPlantedAtTheTemporaryNameIsReplacedNeverOpened) {
  fake::TempDir dir;
  const fs::path target = dir.path() / "mirror.json";
  const std::string temp = target.string() + ".tmp";
  const fs::path elsewhere = dir.path() / "elsewhere";
  std::ofstream(elsewhere) << "outside";
  struct Shape {
    std::string name;
    std::function<void()> plant;
  };
  const Shape shapes[] = {
      // Opening a pipe for writing waits for a reader that never comes.
      {"pipe", [&] { ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0); }},
      {"link", [&] { fs::create_symlink(elsewhere, temp); }},
      {"stale file", [&] { std::ofstream(temp) << "stale longer than the new bytes"; }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    shape.plant();
    // Runs on another thread so that a writer blocked on the pipe can be noticed by the timed
    // wait.
    auto written = std::async(std::launch::async, [&] { return write_file_atomic(target, "new"); });
    const bool finished = written.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The future of std::async waits for its task when destroyed, so a stuck writer has to be
    // freed before the assertion below may leave the test.
    if (!finished) {
      // Reads the stuck writer's bytes so it ends and the test can report.
      const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
      char buffer[16];
      while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
      }
      if (fd >= 0) ::close(fd);
    }
    ASSERT_TRUE(finished) << "the write waited on what was planted";
    EXPECT_EQ(written.get(), "");
    EXPECT_EQ(content_of(target), "new");
    EXPECT_EQ(content_of(elsewhere), "outside") << "the link's target is untouched";
    // Looks at the name itself without following a link, so a leftover symlink would count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The low nine bits are the permissions: read and write for the owner, nothing for others,
    // whatever was planted before.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST(AtomicFile, AFailedStepLeavesTheEarlierFileAndNoTemporaryFile) {
  struct Case {
    std::string step;
    int error;
    // Both a full disk (ENOSPC) and an exhausted quota (EDQUOT) count as no space; the other
    // errors do not.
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
    // The earlier content is written before the faulty device is installed, so this write meets no
    // fault.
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
      // The first write takes 3 bytes and the second fails, so part of the new text has already
      // reached the temporary file when the error comes.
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
  // Ten bytes at two per call make five calls: the writer resumes where the last one stopped and
  // makes no extra call after the final byte.
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(content_of(target), "0123456789");
}

TEST(AtomicFile, TheFolderIsSyncedAfterTheRenameAndItsFailureIsReported) {
  fake::TempDir dir;
  const fs::path target = dir.path() / "mirror.json";
  std::vector<std::string> steps;
  {
    FaultyDevice device([&](std::string_view step, const fs::path&) {
      // Repeats in a row are folded into one entry, so the expected list does not depend on how
      // many calls the write step takes.
      if (steps.empty() || steps.back() != step) steps.emplace_back(step);
      return step == "sync-folder" ? FileWriteFault{EIO, std::nullopt} : FileWriteFault{};
    });
    const FileWriteOutcome outcome = write_file_atomic_checked(target, "new");
    EXPECT_EQ(outcome.code, EIO);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"open", "write", "sync", "rename", "sync-folder"}));
  // The rename happened; only its durability is in doubt, which the caller was told.
  EXPECT_EQ(content_of(target), "new");
  // The device is gone by now, and an ordinary write replaces the file again.
  EXPECT_EQ(write_file_atomic(target, "again"), "");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillett::platform
