#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace quillett::platform {

namespace {

struct FaultSlot {
  std::mutex mutex;
  FileWriteFaultHook hook;
};

FaultSlot& fault_slot() {
  static FaultSlot shared;
  return shared;
}

FileWriteFault fault_at(std::string_view step, const std::filesystem::path& target) {
  FaultSlot& slot = fault_slot();
  FileWriteFaultHook hook;
  {
    std::lock_guard lock(slot.mutex);
    hook = slot.hook;
  }
  return hook ? hook(step, target) : FileWriteFault{};
}

// The step's errno when the hook fails it, else the step's own result.
template <class Step>
int run_step(std::string_view name, const std::filesystem::path& target, Step step) {
  if (auto fault = fault_at(name, target); fault.error) return *fault.error;
  return step();
}

int write_all(int fd, std::string_view bytes, const std::filesystem::path& target) {
  while (!bytes.empty()) {
    const FileWriteFault fault = fault_at("write", target);
    if (fault.error) return *fault.error;
    const std::size_t take = std::min(bytes.size(), fault.short_write.value_or(bytes.size()));
    const ssize_t written = ::write(fd, bytes.data(), take);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// Paths being written now. Only writes of one path share a temporary file, so
// only they wait for each other: a small file saved on the main thread never
// waits behind a large one written on a worker.
struct WritesInProgress {
  std::mutex mutex;
  std::condition_variable done;
  std::set<std::string> paths;
};

WritesInProgress& writes() {
  static WritesInProgress shared;
  return shared;
}

class PathTurn {
 public:
  explicit PathTurn(std::string path) : path_(std::move(path)) {
    WritesInProgress& w = writes();
    std::unique_lock lock(w.mutex);
    w.done.wait(lock, [&] { return !w.paths.contains(path_); });
    w.paths.insert(path_);
  }
  ~PathTurn() {
    WritesInProgress& w = writes();
    {
      std::lock_guard lock(w.mutex);
      w.paths.erase(path_);
    }
    w.done.notify_all();
  }
  PathTurn(const PathTurn&) = delete;
  PathTurn& operator=(const PathTurn&) = delete;

 private:
  std::string path_;
};

FileWriteOutcome failed(int code) {
  return {code, os_error_text(code)};
}

}  // namespace

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

bool is_no_space_error(int code) {
  return code == ENOSPC || code == EDQUOT;
}

void set_file_write_fault(FileWriteFaultHook hook) {
  FaultSlot& slot = fault_slot();
  std::lock_guard lock(slot.mutex);
  slot.hook = std::move(hook);
}

FileWriteOutcome write_file_atomic_checked(const std::filesystem::path& path,
                                           std::string_view bytes) {
  const PathTurn turn(path.string());
  const std::string temp = path.string() + ".tmp";
  int fd = -1;
  if (int error = run_step(
          "open", path,
          [&] {
            // Whatever holds the name now (a stale file, a pipe, a link) goes first, and
            // only a file this call creates is opened: opening a planted pipe would wait
            // for a reader without end, and a planted link would lead the bytes elsewhere.
            ::unlink(temp.c_str());
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            return fd < 0 ? errno : 0;
          });
      error != 0) {
    if (fd >= 0) ::close(fd);
    return failed(error);
  }
  int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
  if (error == 0) error = write_all(fd, bytes, path);
  if (error == 0) error = run_step("sync", path, [&] { return ::fsync(fd) == 0 ? 0 : errno; });
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    error = run_step("rename", path,
                     [&] { return std::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno; });
  }
  if (error != 0) {
    ::unlink(temp.c_str());
    return failed(error);
  }
  if (int synced = run_step("sync-folder", path, [&] { return sync_folder(path.parent_path()); });
      synced != 0) {
    return failed(synced);
  }
  return {};
}

std::string write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  return write_file_atomic_checked(path, bytes).text;
}

}  // namespace quillett::platform
