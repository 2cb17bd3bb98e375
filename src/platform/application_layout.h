#pragma once

#include <filesystem>

#include "platform/result.h"

namespace quillett::platform {

// Where the installed programs sit: the quillett command users start is a
// small launcher in the bin folder, and the full application it execs when no
// instance runs lies at a path relative to it that the build fixes
// (bin/quillett and libexec/quillett/quillett under one prefix).

// The full application beside `launcher`.
std::filesystem::path application_beside(const std::filesystem::path& launcher);

// The command that starts `executable`: its launcher when `executable` is the
// full application with its launcher in place, else `executable` itself.
std::filesystem::path public_command_for(const std::filesystem::path& executable);

// The public command of this process, for entries that outlive it (autostart).
Result<std::filesystem::path> running_public_command();

}  // namespace quillett::platform
