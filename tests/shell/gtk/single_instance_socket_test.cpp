/*
 * Checks how launches with the same identifier settle which one runs: one becomes First, and later
 * ones hand their message over a socket or are turned away. Each test gets fresh runtime and data
 * folders, and several launches are played inside one process. Where the first instance has to
 * answer, the second start runs on a thread while the test pumps the main loop. Other tests put an
 * obstacle in place, such as a stale socket, a folder where a file belongs or a listener that
 * never accepts, and check the resulting role.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtk_test_support.h"
#include "platform/atomic_file.h"
#include "platform/gtk/single_instance.h"

namespace quillett::platform::gtk {
namespace {

constexpr char kIdentifier[] = "dev.quillett.sitest";

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the setenv below may invalidate the pointer from getenv. An empty
    // optional means the variable was unset, so TearDown unsets it again.
    if (previous) saved_runtime_ = previous;
    runtime_ = gtk_test::make_private_dir("quillett-si");
    // Only the parent folder exists so far; the last part is left for the code under test to
    // create.
    data_ = gtk_test::make_private_dir("quillett-si-data") + "/" + kIdentifier;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_runtime_) {
      setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  // Repeats the naming rule of the code under test, since some tests must occupy this path before
  // any instance exists. The first test checks that both agree.
  std::string socket_path() const { return runtime_ + "/" + kIdentifier + "-sim"; }

  std::unique_ptr<SingleInstance> start(const std::string& message, SingleInstance::Role& role) {
    return SingleInstance::start(kIdentifier, message, data_, role);
  }

  std::string runtime_;
  std::string data_;
  std::optional<std::string> saved_runtime_;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsMessageToTheFirst) {
  SingleInstance::Role role;
  auto first = start("unused", role);
  ASSERT_EQ(role, SingleInstance::Role::First);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->socket_path(), socket_path());
  struct stat info {};
  ASSERT_EQ(::stat(socket_path().c_str(), &info), 0);
  // 077 covers the group and other bits, so only the owner may have access.
  EXPECT_EQ(info.st_mode & 077, 0u);

  std::optional<SecondInstanceMessage> received;
  first->listen([&](const SecondInstanceMessage& message) { received = message; });

  // Starts with a role other than the expected one, so a start that never sets it would fail the
  // check.
  SingleInstance::Role second_role = SingleInstance::Role::First;
  std::unique_ptr<SingleInstance> second;
  // The message is received only while this thread pumps the main loop, so the second start cannot
  // run here as well.
  std::thread launch([&] {
    second =
        start(encode_second_instance_message("/work|dir", {"quillett", "--hidden"}), second_role);
  });
  ASSERT_TRUE(gtk_test::pump_until([&] { return received.has_value(); }));
  launch.join();
  EXPECT_EQ(second_role, SingleInstance::Role::Handed);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(received->cwd, "/work");
  // A '|' inside the folder is read as a separator: "/work|dir" arrives as the cwd "/work"
  // followed by a first argument "dir".
  EXPECT_EQ(received->args, (std::vector<std::string>{"dir", "quillett", "--hidden"}));

  first->release();
  EXPECT_NE(::access(socket_path().c_str(), F_OK), 0) << "the socket is removed on release";
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceDoesNotBlockANewFirstInstance) {
  // bind creates the socket file and close does not remove it, so a later connect finds the file
  // but is refused.
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = gtk_test::unix_address(socket_path());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);  // bound but nobody listens: what a crash leaves behind

  SingleInstance::Role role;
  auto first = start("unused", role);
  EXPECT_EQ(role, SingleInstance::Role::First);
  EXPECT_NE(first, nullptr);
}

TEST_F(SingleInstanceTest, WithoutAPrivateRuntimeFolderTheSocketLivesInTheDataFolder) {
  // Mode 0755 lets others into the runtime folder, so it no longer counts as private and the data
  // folder is used instead.
  ASSERT_EQ(::chmod(runtime_.c_str(), 0755), 0);
  auto folder = single_instance_folder(data_);
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->string(), data_);
  struct stat info {};
  ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // An unset variable has to lead to the same place as a folder that is too open.
  unsetenv("XDG_RUNTIME_DIR");
  SingleInstance::Role role;
  auto first = start("unused", role);
  ASSERT_EQ(role, SingleInstance::Role::First);
  EXPECT_EQ(first->socket_path(), data_ + "/" + kIdentifier + "-sim");
}

TEST_F(SingleInstanceTest, WithNoSocketPossibleASecondProcessStillStaysOffTheDataFolder) {
  // A folder at the socket's path makes bind fail, and unlink cannot clear it away as it could a
  // stale socket.
  ASSERT_EQ(::mkdir(socket_path().c_str(), 0700), 0);  // nothing can bind there
  SingleInstance::Role role;
  auto first = start("unused", role);
  ASSERT_EQ(role, SingleInstance::Role::First);
  ASSERT_NE(first, nullptr);

  SingleInstance::Role second_role = SingleInstance::Role::First;
  auto second = start("unused", second_role);
  // With no socket there is nowhere to hand the message, so the answer is Refused, not Handed; it
  // must not become First while the first one runs.
  EXPECT_EQ(second_role, SingleInstance::Role::Refused);
  EXPECT_EQ(second, nullptr);

  first->release();  // as at exit or relaunch: the next process may start
  auto next = start("unused", second_role);
  EXPECT_EQ(second_role, SingleInstance::Role::First);
}

TEST_F(SingleInstanceTest, ALockFileThatCannotBeMadeIsNotTakenForARunningCopy) {
  // A plain file where a folder should be: nothing can be made below it.
  const std::string blocker = gtk_test::make_private_dir("quillett-si-blocked") + "/file";
  std::ofstream(blocker) << "not a folder";
  data_ = blocker + "/" + kIdentifier;

  // The first round keeps the private runtime folder, the second opens it up. Both must report
  // Unwritable with the ENOTDIR text, not Refused, which would suggest another copy.
  for (bool runtime_private : {true, false}) {
    if (!runtime_private) {
      ASSERT_EQ(::chmod(runtime_.c_str(), 0755), 0);
    }
    SingleInstance::Role role = SingleInstance::Role::First;
    std::string reason;
    auto launch = SingleInstance::start(kIdentifier, "unused", data_, role, &reason);
    EXPECT_EQ(role, SingleInstance::Role::Unwritable) << runtime_private;
    EXPECT_EQ(launch, nullptr);
    EXPECT_EQ(reason, os_error_text(ENOTDIR)) << runtime_private;
  }
}

TEST_F(SingleInstanceTest, ASocketLockThatCannotBeMadeHandsTheStartOnInsteadOfRefusingIt) {
  // A folder named like the lock file cannot be opened for writing. hand_over is called directly
  // to see its own outcome, NoSocket, before start turns it into a role.
  ASSERT_EQ(::mkdir((socket_path() + ".lock").c_str(), 0700), 0);
  HandOver attempt =
      hand_over(kIdentifier, "unused", data_, SingleInstanceClock::now() + kHandOverStepTimeout);
  EXPECT_EQ(attempt.outcome, HandOver::Outcome::NoSocket);
}

TEST_F(SingleInstanceTest, AStalledFirstInstanceIsGivenUpOnInsteadOfWaitedForForever) {
  // Listens but never accepts or answers, like a stopped process.
  int stalled = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = gtk_test::unix_address(socket_path());
  ASSERT_EQ(::bind(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(stalled, 0), 0);
  std::vector<int> backlog;  // fill the backlog so a blocking connect would hang
  // On Linux a backlog of 0 still admits one waiting connection, so four attempts more than fill
  // it. They are non-blocking, so the test does not hang itself.
  for (int i = 0; i < 4; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Refused once the backlog is full, which is the point: only the attempts count.
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    backlog.push_back(fd);
  }

  SingleInstance::Role role = SingleInstance::Role::First;
  auto launch = start("unused", role);
  // Not First: unlike a stale file, this socket has a live listener, so its owner may still be
  // running.
  EXPECT_EQ(role, SingleInstance::Role::Refused);
  EXPECT_EQ(launch, nullptr);
  for (int fd : backlog) ::close(fd);
  ::close(stalled);
}

// The iterator's own descriptor is counted too, but in every call alike, so differences between
// two counts are right.
int open_descriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

TEST_F(SingleInstanceTest, SilentConnectionsAreCappedAndDoNotStopLaterHandOvers) {
  SingleInstance::Role role;
  auto first = start("unused", role);
  ASSERT_EQ(role, SingleInstance::Role::First);
  std::optional<SecondInstanceMessage> received;
  first->listen([&](const SecondInstanceMessage& message) { received = message; });

  const int before = open_descriptors();
  sockaddr_un address = gtk_test::unix_address(socket_path());
  std::vector<int> silent;
  // A non-blocking connect on a Unix socket succeeds or fails at once. Only the successes are
  // kept, so silent.size() is the number of descriptors open on our side.
  for (int i = 0; i < 40; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      silent.push_back(fd);
    } else {
      ::close(fd);
    }
  }
  // Gives the listener time to accept. Both ends live in this process, so without a cap 40 silent
  // connections could add 80 descriptors, whereas the limit below allows 48.
  gtk_test::pump_for(std::chrono::milliseconds(300));
  // Ours plus at most a few accepted on the far side, not one per connection.
  EXPECT_LE(open_descriptors() - before, static_cast<int>(silent.size()) + 8);

  // Once the silent clients have hung up, a normal hand-over must get through, so they may not use
  // up the cap for good.
  for (int fd : silent) ::close(fd);
  SingleInstance::Role second_role = SingleInstance::Role::First;
  std::thread launch(
      [&] { start(encode_second_instance_message("/", {"quillett"}), second_role); });
  EXPECT_TRUE(gtk_test::pump_until([&] { return received.has_value(); }));
  launch.join();
  EXPECT_EQ(second_role, SingleInstance::Role::Handed);
}

}  // namespace
}  // namespace quillett::platform::gtk
