#include "mirror/mirror_commands.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <string>

#include "platform/atomic_file.h"
#include "platform/bounded_read.h"

namespace quillett::mirror {

namespace {

using platform::Reply;

platform::Result<std::filesystem::path> mirror_path(platform::App& app) {
  auto data = app.data_dir();
  if (!data) return platform::Result<std::filesystem::path>::failure(data.error());
  return data.value() / kMirrorFileName;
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
  auto read = platform::read_bounded(path.value(), limit);
  // The reader words every failure as its errno's text, so "missing" is told by that text.
  if (!read) {
    if (read.error() == platform::os_error_text(ENOENT)) return Reply::of_null();
    return Reply::of_error(read.error());
  }
  return Reply::of_bytes(std::move(read).value());
}

Reply data_free_space(platform::App& app) {
  auto data = app.data_dir();
  if (!data) return Reply::of_error(data.error());
  struct statvfs info {};
  if (::statvfs(data.value().c_str(), &info) != 0) {
    return Reply::of_error(platform::os_error_text(errno));
  }
  const auto bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  return Reply::of_json({{"bytes", bytes}});
}

}  // namespace quillett::mirror
