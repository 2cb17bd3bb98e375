#include "platform/application_layout.h"

#include <unistd.h>

#include <system_error>

namespace quillett::platform {

namespace {

constexpr char kApplicationFolder[] = "libexec";
constexpr char kProgramName[] = "quillett";

}  // namespace

std::filesystem::path application_beside(const std::filesystem::path& launcher) {
  return launcher.parent_path() / kApplicationFolder / kProgramName;
}

std::filesystem::path public_command_for(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  if (folder.filename() != kApplicationFolder || executable.filename() != kProgramName)
    return executable;
  const std::filesystem::path launcher = folder.parent_path() / kProgramName;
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
