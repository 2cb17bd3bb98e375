#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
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

}  // namespace

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  const PathTurn turn(path.string());
  const std::string temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return os_error_text(errno);
  int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
  if (error == 0) error = write_all(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return os_error_text(error);
  }
  return {};
}

}  // namespace quillett::platform
