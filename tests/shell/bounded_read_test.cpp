/*
 * Checks which file system objects read_bounded_text reads, which it refuses, and the text of each
 * refusal. A table plants one object at a time in a fresh temporary folder and reads it on another
 * thread with a deadline, so that a read which blocks turns into a reported failure. Missing
 * permission is tested separately, in a forked child that gives up root and reports through its
 * exit code.
 */
#include "platform/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>

#include "platform/atomic_file.h"
#include "platform/fake/temp_dir.h"

namespace quillett::platform {
namespace {

namespace fs = std::filesystem;

// The bound is inclusive: the table expects 16 bytes to be read and 17 to fail with EFBIG.
constexpr std::size_t kBound = 16;

// The temporary stream is closed at the end of the statement, so the content is complete when the
// reader opens the file.
void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// One row of the table. Rows for /proc ignore the folder they are given and return a fixed path.
struct Shape {
  const char* name;
  // Plants the object in `dir` and gives the path to read.
  std::function<fs::path(const fs::path& dir)> plant;
  // Whether a symbolic link at the path is followed or fails with ELOOP.
  Links links;
  // The text read, or the failure's text when `fails`.
  std::string expected;
  bool fails;
};

TEST(BoundedRead, ReadsOnlyARegularFileWithinTheBound) {
  // Pipes and devices get this text, while a folder gets the system's own EISDIR text.
  const std::string not_regular = "not a regular file";
  // The two /proc rows cover what a size check misses. /proc/self/status reports size 0 but yields
  // more than 16 bytes, so the bound must also hold for the bytes actually read. /proc/self/mem
  // opens normally, but reading at address 0 fails with EIO.
  const Shape shapes[] = {
      {"a regular file",
       [](const fs::path& dir) {
         write_text(dir / "a.json", "{\"x\":1}");
         return dir / "a.json";
       },
       Links::Refuse, "{\"x\":1}", false},
      {"a file of exactly the bound",
       [](const fs::path& dir) {
         write_text(dir / "a.json", std::string(kBound, 'a'));
         return dir / "a.json";
       },
       Links::Refuse, std::string(kBound, 'a'), false},
      {"an empty file",
       [](const fs::path& dir) {
         write_text(dir / "a.json", "");
         return dir / "a.json";
       },
       Links::Refuse, "", false},
      {"a missing file", [](const fs::path& dir) { return dir / "missing.json"; }, Links::Refuse,
       os_error_text(ENOENT), true},
      {"a pipe nobody writes to",
       [](const fs::path& dir) {
         ::mkfifo((dir / "a.json").c_str(), 0600);
         return dir / "a.json";
       },
       Links::Refuse, not_regular, true},
      {"a folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "a.json");
         return dir / "a.json";
       },
       Links::Refuse, os_error_text(EISDIR), true},
      {"a file one byte over the bound",
       [](const fs::path& dir) {
         write_text(dir / "a.json", std::string(kBound + 1, 'a'));
         return dir / "a.json";
       },
       Links::Refuse, os_error_text(EFBIG), true},
      {"a sparse file of 1 GiB",
       [](const fs::path& dir) {
         write_text(dir / "a.json", "");
         // Sets the size without writing data, so the row needs next to no disk space.
         fs::resize_file(dir / "a.json", std::uintmax_t{1} << 30);
         return dir / "a.json";
       },
       Links::Refuse, os_error_text(EFBIG), true},
      {"a file reporting no size that holds more than the bound",
       [](const fs::path&) { return fs::path("/proc/self/status"); }, Links::Refuse,
       os_error_text(EFBIG), true},
      {"a regular file whose read fails",
       [](const fs::path&) { return fs::path("/proc/self/mem"); }, Links::Refuse,
       os_error_text(EIO), true},
      {"a link to a regular file, refused",
       [](const fs::path& dir) {
         write_text(dir / "target.json", "linked");
         fs::create_symlink(dir / "target.json", dir / "a.json");
         return dir / "a.json";
       },
       Links::Refuse, os_error_text(ELOOP), true},
      {"a link to a regular file, followed",
       [](const fs::path& dir) {
         write_text(dir / "target.json", "linked");
         fs::create_symlink(dir / "target.json", dir / "a.json");
         return dir / "a.json";
       },
       Links::Follow, "linked", false},
      {"a followed link to a pipe",
       [](const fs::path& dir) {
         ::mkfifo((dir / "pipe").c_str(), 0600);
         fs::create_symlink(dir / "pipe", dir / "a.json");
         return dir / "a.json";
       },
       Links::Follow, not_regular, true},
      {"a followed link to an endless device",
       [](const fs::path& dir) {
         // /dev/zero has no end, and is expected to be refused for its type rather than for its
         // length.
         fs::create_symlink("/dev/zero", dir / "a.json");
         return dir / "a.json";
       },
       Links::Follow, not_regular, true},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    // A new folder for each row, because most rows reuse the name a.json.
    fake::TempDir dir;
    const fs::path path = shape.plant(dir.path());
    auto reading = std::async(std::launch::async,
                              [&] { return read_bounded_text(path, kBound, shape.links); });
    // Leaving the loop body destroys the future, and one from std::async blocks there until its
    // task ends. A read stuck on a pipe must therefore be released before the continue.
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // Lets a read held by a pipe go, so the failure is reported rather than hung.
      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      // With O_NONBLOCK the open returns at once, and fails if nobody has the pipe open for
      // reading.
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "the read did not return";
      continue;
    }
    const auto read = reading.get();
    if (shape.fails) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), shape.expected);
    } else {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(read.value(), shape.expected);
    }
  }
}

TEST(BoundedRead, AFileTheUserMayNotReadIsAFailure) {
  // The folder is widened to 0755 so that the unprivileged child can enter it, and the refusal
  // comes from the file's own mode of 0.
  fake::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const fs::path path = dir.path() / "a.json";
  write_text(path, "secret");
  ::chmod(path.c_str(), 0);
  // Permissions do not bind root, so the read runs as nobody in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The exit code carries the verdict: 0 for the expected EACCES, 1 for another outcome, 2 if root
  // could not be given up. _exit skips the exit handlers and stream flushing inherited from the
  // test process.
  if (child == 0) {
    if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    const auto read = read_bounded_text(path, kBound);
    ::_exit(!read && read.error() == os_error_text(EACCES) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status is meaningful only after a normal exit, so a child killed by a signal fails
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop to an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quillett::platform
