#include "mirror/mirror_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/atomic_file.h"

namespace quillett::mirror {

namespace {

using platform::Reply;

platform::Result<std::filesystem::path> mirror_path(platform::App& app) {
  auto data = app.data_dir();
  if (!data) return platform::Result<std::filesystem::path>::failure(data.error());
  return data.value() / kMirrorFileName;
}

struct ReadOutcome {
  bool missing = false;
  std::string error;
  platform::Bytes bytes;
};

// Reads a regular file of at most `limit` bytes; never waits on a pipe or a
// device put in its place.
ReadOutcome read_bounded(const std::filesystem::path& path, std::size_t limit) {
  ReadOutcome out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT)
      out.missing = true;
    else
      out.error = platform::os_error_text(errno);
    return out;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    out.error = platform::os_error_text(errno);
  } else if (!S_ISREG(info.st_mode)) {
    out.error = "not-a-file";
  } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
    out.error = "too-large";
  } else {
    out.bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0) {
        if (errno == EINTR) continue;
        out.error = platform::os_error_text(errno);
        break;
      }
      if (got == 0) break;
      // The file may grow between the size check and the read.
      if (out.bytes.size() + static_cast<std::size_t>(got) > limit) {
        out.error = "too-large";
        break;
      }
      out.bytes.insert(out.bytes.end(), chunk, chunk + got);
    }
  }
  ::close(fd);
  if (!out.error.empty()) out.bytes.clear();
  return out;
}

}  // namespace

Reply mirror_save(platform::App& app, platform::InvokeBody&& body, std::size_t limit) {
  if (!body.is_raw || body.bytes.empty()) return Reply::of_error("input");
  if (body.bytes.size() > limit) return Reply::of_error("too-large");
  auto path = mirror_path(app);
  if (!path) return Reply::of_error(path.error());
  std::string_view bytes(reinterpret_cast<const char*>(body.bytes.data()), body.bytes.size());
  const platform::FileWriteOutcome written =
      platform::write_file_atomic_checked(path.value(), bytes);
  if (written.no_space()) return Reply::of_error(std::string(kNoSpace));
  if (!written.ok()) return Reply::of_error(written.text);
  return Reply::of_null();
}

Reply mirror_read(platform::App& app, std::size_t limit) {
  auto path = mirror_path(app);
  if (!path) return Reply::of_error(path.error());
  ReadOutcome read = read_bounded(path.value(), limit);
  if (read.missing) return Reply::of_null();
  if (!read.error.empty()) return Reply::of_error(read.error);
  return Reply::of_bytes(std::move(read.bytes));
}

}  // namespace quillett::mirror
