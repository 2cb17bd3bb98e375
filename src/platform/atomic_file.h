#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillett::platform {

// The operating system's text for `code`, then " (os error <code>)".
std::string os_error_text(int code);

// Whether a failure code means the device or the user's quota is full.
bool is_no_space_error(int code);

// How a write of `write_file_atomic_checked` ended: `code` 0 on success, else
// the errno of the failed step and its os_error_text.
struct FileWriteOutcome {
  int code = 0;
  std::string text;

  bool ok() const { return code == 0; }
  bool no_space() const { return is_no_space_error(code); }
};

// Replaces `path` atomically: the bytes go to "<path>.tmp", created afresh
// (whatever held that name is removed first; mode 0600), which is synced,
// renamed over it, and then the folder is synced so the rename itself
// survives a power cut. Writes of one
// path in this process are serialised, so two overlapping saves never share
// the temporary file; writes of other paths go on meanwhile. On failure the
// earlier file is untouched (a failed folder sync leaves the new one in place,
// yet reports the failure: it may not survive a crash).
FileWriteOutcome write_file_atomic_checked(const std::filesystem::path& path,
                                           std::string_view bytes);

// The same, as the failed step's os_error_text; empty on success.
std::string write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// A failing device for tests: while a hook is set, every step of
// write_file_atomic asks it first, with the step's name ("open", "write",
// "sync", "rename", "sync-folder") and the target path. The answer lets the
// step run (nothing set), fails it with `error`, or, for one write(2) call,
// takes only `short_write` bytes, as a device does that fills up between two
// calls (the next call is asked again).
struct FileWriteFault {
  std::optional<int> error;
  std::optional<std::size_t> short_write;
};
using FileWriteFaultHook =
    std::function<FileWriteFault(std::string_view step, const std::filesystem::path& target)>;

// Installs the hook for every thread (empty: writes go to the device again).
void set_file_write_fault(FileWriteFaultHook hook);

}  // namespace quillett::platform
