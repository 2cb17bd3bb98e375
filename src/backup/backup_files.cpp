/*
 * Creates the private backup folders, lists what is in them, picks names that can go and checks
 * pictures against their names. Both folder functions share private_dir, and list_named_files
 * builds on entry_names, adding a stat for type and size. The two selection functions work on
 * names alone and delete nothing themselves; they return the names to their caller. The one state
 * that outlives a call is the memo in picture_file_matches_name, which a mutex guards.
 */
#include "backup/backup_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/bounded_read.h"

namespace quillett::backup {

namespace {

using platform::Result;

// Makes `path` a private folder unless it is one already.
std::string ensure_private_dir(const std::filesystem::path& path) {
  // The umask can strip bits from mkdir's mode, so chmod sets exactly 0700 on the new folder. An
  // empty string means success.
  if (::mkdir(path.c_str(), 0700) == 0) {
    return ::chmod(path.c_str(), 0700) == 0 ? std::string() : platform::os_error_text(errno);
  }
  if (errno != EEXIST) return platform::os_error_text(errno);
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as a folder; a plain file of that
  // name gives the ENOTDIR text.
  if (::stat(path.c_str(), &info) != 0) return platform::os_error_text(errno);
  return S_ISDIR(info.st_mode) ? std::string() : platform::os_error_text(ENOTDIR);
}

Result<std::filesystem::path> private_dir(platform::App& app,
                                          std::initializer_list<const char*> parts) {
  auto data = app.data_dir();
  if (!data) return Result<std::filesystem::path>::failure(data.error());
  std::error_code ec;
  std::filesystem::create_directories(data.value(), ec);
  if (ec) return Result<std::filesystem::path>::failure(platform::os_error_text(ec.value()));
  std::filesystem::path dir = data.value();
  for (const char* part : parts) {
    // mkdir makes one level at a time, so the path grows part by part: {"backups", "images"} makes
    // backups first, then backups/images.
    dir /= part;
    if (auto error = ensure_private_dir(dir); !error.empty()) {
      return Result<std::filesystem::path>::failure(error);
    }
  }
  return dir;
}

// unique_ptr skips its deleter for a null pointer, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The file's stamp and the answer found for it; the answer counts only while inode, size and time
// all still agree.
struct HashMemo {
  ino_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool matches = false;
};

std::string sha256_hex(const platform::Bytes& bytes) {
  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                  &g_checksum_free);
  g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
  // GLib owns this string and frees it with the checksum, so it is copied into the return value
  // first.
  return g_checksum_get_string(checksum.get());
}

}  // namespace

Result<std::filesystem::path> backups_dir(platform::App& app) {
  return private_dir(app, {"backups"});
}

Result<std::filesystem::path> backup_images_dir(platform::App& app) {
  return private_dir(app, {"backups", "images"});
}

std::vector<std::string> entry_names(const std::filesystem::path& dir, NameRule rule) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> stream(::opendir(dir.c_str()));
  if (!stream) return names;
  while (const dirent* entry = ::readdir(stream.get())) {
    // The name is copied because the next readdir may overwrite the entry.
    if (rule(entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

// Relies on fixed-width dates in the names, which make byte order the date order. With keep 3,
// saved 05-10 and names 05-07, 05-08, 05-09, 05-10 and 05-12, the erase leaves the first three,
// two of them stay, and 05-07 is returned.
std::vector<std::string> daily_backups_to_prune(std::vector<std::string> names,
                                                const std::string& saved, std::size_t keep) {
  std::erase_if(names, [&saved](const std::string& name) { return name >= saved; });
  std::sort(names.begin(), names.end(), std::greater<>());
  // The saved file takes one of the kept places. Zero is handled apart because the unsigned
  // subtraction would wrap to a huge count.
  const std::size_t older_kept = keep == 0 ? 0 : keep - 1;
  if (names.size() <= older_kept) return {};
  return {names.begin() + static_cast<std::ptrdiff_t>(older_kept), names.end()};
}

std::vector<std::string> unkept_image_names(const std::vector<std::string>& names,
                                            const std::set<std::string>& keep) {
  std::vector<std::string> unkept;
  for (const auto& name : names) {
    // Names without the picture shape are passed over, so other files in the folder are never
    // offered for removal.
    if (is_image_file_name(name) && !keep.contains(name)) unkept.push_back(name);
  }
  return unkept;
}

std::vector<FileInfo> list_named_files(const std::filesystem::path& dir, NameRule rule) {
  std::vector<FileInfo> files;
  for (auto& name : entry_names(dir, rule)) {
    struct stat info {};
    // A file that vanished after the listing fails its stat and is skipped.
    if (::stat((dir / name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back({std::move(name), static_cast<std::uint64_t>(info.st_size)});
  }
  std::sort(files.begin(), files.end(),
            [](const FileInfo& a, const FileInfo& b) { return a.name > b.name; });
  return files;
}

platform::Reply respond_file_list(const std::vector<FileInfo>& files) {
  // Keys serialise in byte order, which is the reply's order: name, size.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& file : files) list.push_back({{"name", file.name}, {"size", file.size}});
  return platform::Reply::of_json(std::move(list));
}

bool picture_file_matches_name(const std::filesystem::path& path) {
  static std::mutex mutex;
  static std::map<std::string, HashMemo> memo;
  struct stat info {};
  // Taken before the read: if the file is replaced in between, the memo holds the old stamp and
  // the next call hashes again.
  if (::stat(path.c_str(), &info) != 0) return false;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::int64_t mtime_ns =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  // Held through the read and the hash, so two callers asking about one file do not both hash it;
  // callers for other paths wait too.
  std::lock_guard lock(mutex);
  auto it = memo.find(path.string());
  if (it != memo.end() && it->second.inode == info.st_ino && it->second.size == size &&
      it->second.mtime_ns == mtime_ns) {
    return it->second.matches;
  }
  auto bytes = platform::read_bounded(path, kImageBodyLimit);
  const bool matches = bytes && sha256_hex(bytes.value()) + ".bin" == path.filename().string();
  memo[path.string()] = {info.st_ino, size, mtime_ns, matches};
  return matches;
}

}  // namespace quillett::backup
