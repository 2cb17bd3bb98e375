#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "gtk_test_support.h"
#include "platform/gtk/single_instance.h"

namespace quillett::platform::gtk {
namespace {

constexpr char kIdentifier[] = "dev.quillett.sitest";

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    if (previous) saved_runtime_ = previous;
    runtime_ = gtk_test::make_private_dir("quillett-si");
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_runtime_) {
      setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  std::string socket_path() const { return runtime_ + "/" + kIdentifier + "-sim"; }

  std::string runtime_;
  std::optional<std::string> saved_runtime_;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsMessageToTheFirst) {
  SingleInstance::Role role;
  auto first = SingleInstance::start(kIdentifier, "unused", role);
  ASSERT_EQ(role, SingleInstance::Role::First);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->socket_path(), socket_path());
  struct stat info {};
  ASSERT_EQ(::stat(socket_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);

  std::optional<SecondInstanceMessage> received;
  first->listen([&](const SecondInstanceMessage& message) { received = message; });

  SingleInstance::Role second_role = SingleInstance::Role::First;
  std::unique_ptr<SingleInstance> second;
  std::thread launch([&] {
    second = SingleInstance::start(
        kIdentifier, encode_second_instance_message("/work|dir", {"quillett", "--hidden"}),
        second_role);
  });
  ASSERT_TRUE(gtk_test::pump_until([&] { return received.has_value(); }));
  launch.join();
  EXPECT_EQ(second_role, SingleInstance::Role::Handed);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(received->cwd, "/work");
  EXPECT_EQ(received->args, (std::vector<std::string>{"dir", "quillett", "--hidden"}));

  first->release();
  EXPECT_NE(::access(socket_path().c_str(), F_OK), 0) << "the socket is removed on release";
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceDoesNotBlockANewFirstInstance) {
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path().c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);  // bound but nobody listens: what a crash leaves behind

  SingleInstance::Role role;
  auto first = SingleInstance::start(kIdentifier, "unused", role);
  EXPECT_EQ(role, SingleInstance::Role::First);
  EXPECT_NE(first, nullptr);
}

TEST_F(SingleInstanceTest, ARuntimeFolderOpenToOthersIsNotUsed) {
  ASSERT_EQ(::chmod(runtime_.c_str(), 0755), 0);
  auto folder = single_instance_folder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_NE(folder->string(), runtime_);
  EXPECT_EQ(folder->string(), "/tmp/quillett-" + std::to_string(::getuid()));
  struct stat info {};
  ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace quillett::platform::gtk
