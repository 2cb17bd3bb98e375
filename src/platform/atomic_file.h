#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillett::platform {

// The operating system's text for `code`, then " (os error <code>)".
std::string os_error_text(int code);

// Replaces `path` atomically: the bytes go to "<path>.tmp" (mode 0600, never
// through a symbolic link), which is then renamed over it. Writes of one path
// in this process are serialised, so two overlapping saves never share the
// temporary file; writes of other paths go on meanwhile. Empty on success,
// else the failed step's os_error_text; the earlier file is then untouched.
std::string write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quillett::platform
