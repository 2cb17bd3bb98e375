#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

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

}  // namespace
}  // namespace quillett::platform
