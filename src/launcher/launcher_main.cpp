// The quillett command. A second launch only has to hand its message to the
// running instance, so this program does that without loading the toolkit or
// the web engine; when no instance runs it becomes the full application in
// place (same process id, arguments and environment).

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "main/generated.h"
#include "platform/application_layout.h"
#include "platform/data_home.h"
#include "platform/single_instance_client.h"

namespace {

namespace platform = quillett::platform;
using platform::HandOver;

std::filesystem::path application_path() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return platform::application_beside(self);
}

// A quit signal must take the application's quit path, not kill a half-made
// launch: blocked signals stay pending across exec until the application's
// handlers are in place and it unblocks them.
void hold_quit_signals() {
  sigset_t quit;
  sigemptyset(&quit);
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&quit, signal_number);
  sigprocmask(SIG_BLOCK, &quit, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  hold_quit_signals();
  const auto& identity = quillett::generated::identity();
  const std::string identifier(identity.identifier);
  std::vector<std::string> args(argv, argv + argc);

  HandOver attempt = platform::hand_over(
      identifier, platform::second_launch_message(args), platform::data_home() / identifier,
      platform::SingleInstanceClock::now() + platform::kHandOverStepTimeout);
  if (attempt.outcome == HandOver::Outcome::Handed) return 0;
  if (attempt.outcome == HandOver::Outcome::Refused) {
    std::fputs(
        platform::refused_launch_notice(std::string(identity.display_name), identifier).c_str(),
        stderr);
    return 1;
  }

  // The application takes the lock again and listens itself.
  attempt.lock.reset();
  const std::filesystem::path application = application_path();
  ::execv(application.c_str(), argv);
  std::fprintf(stderr, "cannot start %s: %s\n", application.c_str(), std::strerror(errno));
  return 1;
}
