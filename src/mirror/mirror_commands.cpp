#include "mirror/mirror_commands.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/bounded_read.h"

namespace quillett::mirror {

namespace {

using platform::Reply;

// More set-aside copies than anyone leaves by accident; past it the name stays taken.
constexpr int kMaxAsideNames = 100;

platform::Result<std::filesystem::path> mirror_path(platform::App& app) {
  auto data = app.data_dir();
  if (!data) return platform::Result<std::filesystem::path>::failure(data.error());
  return data.value() / kMirrorFileName;
}

std::filesystem::path aside_name(const std::filesystem::path& path, int n) {
  std::filesystem::path aside = path;
  aside += ".aside-" + std::to_string(n);
  return aside;
}

// Renames the path to the first free `<name>.aside-N`. Returns the failure's text, empty once
// moved.
std::string move_aside(const std::filesystem::path& path) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::filesystem::path aside = aside_name(path, n);
    struct stat taken {};
    if (::lstat(aside.c_str(), &taken) == 0) continue;
    if (std::rename(path.c_str(), aside.c_str()) != 0) return platform::os_error_text(errno);
    return {};
  }
  return platform::os_error_text(EEXIST);
}

// The opening every mirror file the page writes begins with.
constexpr std::string_view kMirrorOpening = R"({"format":"quillet-storage-mirror")";

bool is_mirror_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string head(kMirrorOpening.size(), '\0');
  const std::size_t got = std::fread(head.data(), 1, head.size(), file);
  std::fclose(file);
  return got == head.size() && head == kMirrorOpening;
}

// Anything but a regular file at the mirror's name or at its temporary name (a folder, a
// pipe, a link) would fail every save for good. It is kept under the first free name
// `<name>.aside-N` instead. Returns the failure's text, empty when the name is clear.
std::string move_aside_unless_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? std::string() : platform::os_error_text(errno);
  }
  if (S_ISREG(info.st_mode)) return {};
  return move_aside(path);
}

// The two names a save uses, cleared of what is not a file.
std::string clear_mirror_names(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  std::string failure = move_aside_unless_file(path);
  return failure.empty() ? move_aside_unless_file(temp) : failure;
}

}  // namespace

Reply mirror_save(platform::App& app, platform::InvokeBody&& body, std::size_t limit) {
  if (!body.is_raw || body.bytes.empty()) return Reply::of_error("input");
  if (body.bytes.size() > limit) return Reply::of_error("too-large");
  auto path = mirror_path(app);
  if (!path) return Reply::of_error(path.error());
  if (std::string failure = clear_mirror_names(path.value()); !failure.empty()) {
    return Reply::of_error(failure);
  }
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
  if (std::string failure = clear_mirror_names(path.value()); !failure.empty()) {
    return Reply::of_error(failure);
  }
  auto read = platform::read_bounded(path.value(), limit);
  // The reader words every failure as its errno's text, so "missing" is told by that text.
  if (!read) {
    if (read.error() == platform::os_error_text(ENOENT)) return Reply::of_null();
    return Reply::of_error(read.error());
  }
  return Reply::of_bytes(std::move(read).value());
}

Reply mirror_set_aside(platform::App& app) {
  auto path = mirror_path(app);
  if (!path) return Reply::of_error(path.error());
  struct stat info {};
  if (::lstat(path.value().c_str(), &info) != 0) {
    return errno == ENOENT ? Reply::of_null() : Reply::of_error(platform::os_error_text(errno));
  }
  if (std::string failure = move_aside(path.value()); !failure.empty()) {
    return Reply::of_error(failure);
  }
  return Reply::of_null();
}

Reply mirror_drop_aside(platform::App& app) {
  auto path = mirror_path(app);
  if (!path) return Reply::of_error(path.error());
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::filesystem::path aside = aside_name(path.value(), n);
    if (!is_mirror_file(aside)) continue;
    if (::unlink(aside.c_str()) != 0) return Reply::of_error(platform::os_error_text(errno));
  }
  return Reply::of_null();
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
