#include "mirror/mirror_commands.h"

#include <glib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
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

// Where the page's head of the file ends and its records begin.
constexpr std::string_view kRecordsMarker = R"(,"records":)";

std::string sha256_base64(std::string_view bytes) {
  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                  &g_checksum_free);
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  std::unique_ptr<gchar, decltype(&g_free)> text(g_base64_encode(digest.data(), length), &g_free);
  return text.get();
}

// The mirror's bytes, nullopt when there is none; what is no regular file at its names is moved
// aside first, as a save would.
platform::Result<std::optional<platform::Bytes>> read_mirror(platform::App& app,
                                                             std::size_t limit) {
  using Read = platform::Result<std::optional<platform::Bytes>>;
  auto path = mirror_path(app);
  if (!path) return Read::failure(path.error());
  if (std::string failure = clear_mirror_names(path.value()); !failure.empty()) {
    return Read::failure(failure);
  }
  auto read = platform::read_bounded(path.value(), limit);
  if (read) return Read(std::optional<platform::Bytes>(std::move(read).value()));
  // The reader words every failure as its errno's text, so "missing" is told by that text.
  if (read.error() == platform::os_error_text(ENOENT)) {
    return Read(std::optional<platform::Bytes>());
  }
  return Read::failure(read.error());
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
  auto read = read_mirror(app, limit);
  if (!read) return Reply::of_error(read.error());
  if (!read.value()) return Reply::of_null();
  return Reply::of_bytes(std::move(*read.value()));
}

Reply mirror_read_head(platform::App& app, std::size_t limit) {
  auto read = read_mirror(app, limit);
  if (!read) return Reply::of_error(read.error());
  if (!read.value()) return Reply::of_null();
  const platform::Bytes& bytes = *read.value();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t at =
      text.substr(0, kMirrorHeadLimit + kRecordsMarker.size()).find(kRecordsMarker);
  nlohmann::json reply{{"head", nullptr}, {"recordsDigest", nullptr}};
  // A head that is no UTF-8 text is no head the page wrote; the page then reads the file whole.
  if (at != std::string_view::npos &&
      g_utf8_validate(text.data(), static_cast<gssize>(at), nullptr)) {
    reply["head"] = std::string(text.substr(0, at));
    reply["recordsDigest"] = sha256_base64(text.substr(at));
  }
  return Reply::of_json(std::move(reply));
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
