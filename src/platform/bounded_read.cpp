#include "platform/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "platform/atomic_file.h"

namespace quillett::platform {

namespace {

// The first read asks for this much when the file reports no size (as /proc files do).
constexpr std::size_t kFirstChunk = std::size_t{64} * 1024;

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

Result<Bytes> failure(int code) {
  return Result<Bytes>::failure(os_error_text(code));
}

Result<Bytes> read_open_file(int fd, std::size_t max_bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(errno);
  if (S_ISDIR(info.st_mode)) return failure(EISDIR);
  if (!S_ISREG(info.st_mode)) return Result<Bytes>::failure("not a regular file");
  const auto reported = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  if (reported > max_bytes) return failure(EFBIG);
  // Regular files ignore O_NONBLOCK, yet a file system that honours it would
  // answer EAGAIN where it should wait for the disk.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failure(errno);

  // One byte past the bound tells a file that grew since fstat from one that fits.
  Bytes bytes(std::min(reported > 0 ? reported + 1 : kFirstChunk, max_bytes + 1));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > max_bytes) return failure(EFBIG);
      bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

Result<Bytes> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                           Links links) noexcept {
  try {
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    const OpenFile file(::open(path.c_str(), flags));
    if (file.fd() < 0) return failure(errno);
    return read_open_file(file.fd(), max_bytes);
  } catch (const std::exception&) {
    return failure(ENOMEM);
  }
}

Result<std::string> read_bounded_text(const std::filesystem::path& path, std::size_t max_bytes,
                                      Links links) noexcept {
  try {
    auto bytes = read_bounded(path, max_bytes, links);
    if (!bytes) return Result<std::string>::failure(bytes.error());
    return std::string(bytes->begin(), bytes->end());
  } catch (const std::exception&) {
    return Result<std::string>::failure(os_error_text(ENOMEM));
  }
}

}  // namespace quillett::platform
