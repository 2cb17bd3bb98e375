/*
 * Runs the real launcher as a separate process and checks three endings: it hands its launch to a
 * running instance, fails with a notice when the socket's holder hangs up, or becomes the
 * application when nobody holds the socket. Each test gets fresh runtime, data and working
 * folders. Both sides find the socket through XDG_RUNTIME_DIR, so it is set in this process and in
 * the child. The fixture's run method forks, lets the test play the other side, then collects the
 * exit status and the error text.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtk_test_support.h"
#include "main/generated.h"
#include "platform/application_layout.h"
#include "platform/gtk/single_instance.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace quillett::platform::gtk {
namespace {

// The quillett command a user starts; it runs as a separate process here.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = gtk_test::make_private_dir("quillett-launch-run");
    data_home_ = gtk_test::make_private_dir("quillett-launch-data");
    cwd_ = gtk_test::make_private_dir("quillett-launch-cwd");
    // The instance in this process uses the same runtime folder.
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    if (previous) saved_runtime_ = previous;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_runtime_) {
      setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  std::string identifier() const { return std::string(generated::identity().identifier); }
  // Has to agree with the path SingleInstance works out for itself; the first test compares the
  // two.
  std::string socket_path() const { return runtime_ + "/" + identifier() + "-sim"; }

  // Holds the raw status from waitpid, to be read with WIFEXITED and WEXITSTATUS. The initial -1
  // does not count as a normal exit, so a run that never started fails the first check.
  struct Exit {
    int status = -1;
    pid_t pid = 0;
    std::string stderr_text;
  };

  // Starts `program` with `args` after argv[0] in cwd_, with private runtime
  // and data folders; `while_running` runs before the wait (e.g. pumping).
  Exit run(
      const std::string& program, const std::vector<std::string>& args,
      const std::function<void()>& while_running = [] {}) {
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text;
    // The inherited values are dropped before the private ones are added, because a lookup in a
    // list with duplicates may find the old one.
    for (char** entry = environ; *entry; ++entry) {
      std::string_view item(*entry);
      if (item.starts_with("XDG_RUNTIME_DIR=") || item.starts_with("XDG_DATA_HOME=")) continue;
      env_text.emplace_back(item);
    }
    env_text.push_back("XDG_RUNTIME_DIR=" + runtime_);
    env_text.push_back("XDG_DATA_HOME=" + data_home_);
    env_text.push_back("QUILLETT_PROBE=passed through");
    env_text.push_back("QUILLETT_PROBE_OUT=" + cwd_ + "/probe");
    // These pointers refer into the strings above, so both string lists must not change any more.
    // They are built before the fork, which leaves only system calls for the child.
    std::vector<char*> argv, envp;
    for (auto& text : argv_text) argv.push_back(text.data());
    for (auto& text : env_text) envp.push_back(text.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int errors[2];
    if (::pipe(errors) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(errors[1], STDERR_FILENO);
      // If the folder change or the start fails, the child ends with 127, a code none of the tests
      // expects.
      if (::chdir(cwd_.c_str()) == 0) ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(errors[1]);
    // Comes before the wait because the launcher may need an answer from this process; waiting
    // first could block both sides.
    while_running();
    Exit exit;
    exit.pid = pid;
    ::waitpid(pid, &exit.status, 0);
    char buffer[4096];
    // Reading ends when no process holds the write end any more, which is why the parent's own
    // copy was closed after the fork.
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
      exit.stderr_text.append(buffer, static_cast<std::size_t>(n));
    ::close(errors[0]);
    return exit;
  }

  std::string runtime_;
  std::string data_home_;
  std::string cwd_;
  // Without a value the variable was not set before the test, and TearDown then removes it instead
  // of leaving it empty.
  std::optional<std::string> saved_runtime_;
};

TEST_F(LauncherTest, HandsItsLaunchToTheRunningInstanceAndEnds) {
  SingleInstance::Role role;
  auto first = SingleInstance::start(identifier(), "unused", data_home_ + "/" + identifier(), role);
  ASSERT_EQ(role, SingleInstance::Role::First);
  ASSERT_EQ(first->socket_path(), socket_path());
  std::optional<SecondInstanceMessage> received;
  first->listen([&](const SecondInstanceMessage& message) { received = message; });

  Exit exit = run(QUILLETT_LAUNCHER, {"--hidden", "a|b"},
                  [&] { EXPECT_TRUE(gtk_test::pump_until([&] { return received.has_value(); })); });
  ASSERT_TRUE(WIFEXITED(exit.status));
  EXPECT_EQ(WEXITSTATUS(exit.status), 0);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->cwd, cwd_);
  // The program's path comes first, and an argument containing a bar arrives split: a|b becomes a
  // and b.
  EXPECT_EQ(received->args, (std::vector<std::string>{QUILLETT_LAUNCHER, "--hidden", "a", "b"}));
}

TEST_F(LauncherTest, AnInstanceThatDoesNotTakeTheLaunchEndsItWithTheNotice) {
  // Holds the socket but hangs up on every launch without a receipt.
  int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = gtk_test::unix_address(socket_path());
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server, 4), 0);
  // Both accept and run block, so the hanging up needs its own thread. The socket already listens,
  // so the launcher can connect even before accept is called.
  std::thread refuse([&] { ::close(::accept(server, nullptr, nullptr)); });

  Exit exit = run(QUILLETT_LAUNCHER, {});
  refuse.join();
  ::close(server);
  ASSERT_TRUE(WIFEXITED(exit.status));
  EXPECT_EQ(WEXITSTATUS(exit.status), 1);
  EXPECT_EQ(exit.stderr_text,
            refused_launch_notice(std::string(generated::identity().display_name), identifier()));
}

TEST_F(LauncherTest, WithNobodyRunningItBecomesTheApplicationInPlace) {
  // A copy of the launcher beside a stand-in application that reports what it got.
  const std::string folder = gtk_test::make_private_dir("quillett-launch-bin");
  const std::filesystem::path launcher = folder + "/bin/quillett";
  std::filesystem::create_directory(launcher.parent_path());
  std::filesystem::copy_file(QUILLETT_LAUNCHER, launcher);
  const std::string stand_in = application_beside(launcher).string();
  std::filesystem::create_directories(application_beside(launcher).parent_path());
  // Perl, not a shell: the shells clear the signal mask on start.
  std::ofstream(stand_in)
      << "#!/usr/bin/perl\n"
         "open(my $status, '<', \"/proc/$$/status\") or die;\n"
         "my ($blocked) = map { /^SigBlk:\\s*(\\S+)/ ? $1 : () } <$status>;\n"
         "open(my $out, '>', $ENV{QUILLETT_PROBE_OUT}) or die;\n"
         "print $out join(\"\\n\", $$, $ENV{QUILLETT_PROBE}, readlink(\"/proc/$$/cwd\"), "
         "$blocked, @ARGV), \"\\n\";\n";
  ::chmod(stand_in.c_str(), 0755);

  Exit exit = run(launcher, {"--hidden", "two words"});
  ASSERT_TRUE(WIFEXITED(exit.status)) << exit.stderr_text;
  EXPECT_EQ(WEXITSTATUS(exit.status), 0) << exit.stderr_text;

  std::ifstream probe(cwd_ + "/probe");
  std::vector<std::string> lines;
  for (std::string line; std::getline(probe, line);) lines.push_back(line);
  // The lines are the process id, the passed variable, the working folder, the signal mask and the
  // two arguments; "two words" must stay one argument.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::to_string(exit.pid)) << "the same process, not a child";
  EXPECT_EQ(lines[1], "passed through");
  EXPECT_EQ(lines[2], cwd_);
  // SIGHUP, SIGINT and SIGTERM stay blocked for the application to take over.
  const unsigned long quit_signals =
      (1ul << (SIGHUP - 1)) | (1ul << (SIGINT - 1)) | (1ul << (SIGTERM - 1));
  // SigBlk is a hexadecimal mask with signal n at bit n - 1. Signals 1, 2 and 15 give 0x4003, and
  // further blocked signals do not matter.
  EXPECT_EQ(std::stoul(lines[3], nullptr, 16) & quit_signals, quit_signals);
  EXPECT_EQ(lines[4], "--hidden");
  EXPECT_EQ(lines[5], "two words");
  EXPECT_NE(::access(socket_path().c_str(), F_OK), 0) << "the launcher itself never listens";
}

}  // namespace
}  // namespace quillett::platform::gtk
