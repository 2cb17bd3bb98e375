#include "platform/application_layout.h"

#include <unistd.h>

#include <system_error>

namespace quillett::platform {

namespace {

// Fixed by the build from the install folders; the build tree has the same layout.
constexpr char kApplicationFromLauncher[] = QUILLETT_APPLICATION_FROM_LAUNCHER;
constexpr char kLauncherFromApplication[] = QUILLETT_LAUNCHER_FROM_APPLICATION;

}  // namespace

std::filesystem::path application_beside(const std::filesystem::path& launcher) {
  return (launcher.parent_path() / kApplicationFromLauncher).lexically_normal();
}

std::filesystem::path public_command_for(const std::filesystem::path& executable) {
  std::filesystem::path launcher =
      (executable.parent_path() / kLauncherFromApplication).lexically_normal();
  // Only the application in its place has a launcher; any other program is its own command.
  if (application_beside(launcher) != executable.lexically_normal()) return executable;
  std::error_code error;
  if (std::filesystem::is_regular_file(launcher, error) && ::access(launcher.c_str(), X_OK) == 0)
    return launcher;
  return executable;
}

Result<std::filesystem::path> running_public_command() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Result<std::filesystem::path>::failure(error.message());
  return public_command_for(executable);
}

}  // namespace quillett::platform
