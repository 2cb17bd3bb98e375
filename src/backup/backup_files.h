#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backup/named_body.h"
#include "platform/app.h"
#include "platform/ipc.h"
#include "platform/result.h"

namespace quillett::backup {

// How many daily files a save leaves in place.
inline constexpr std::size_t kKeptDailyBackups = 7;

struct FileInfo {
  std::string name;
  std::uint64_t size = 0;
};

// "backups" and "backups/images" in the data folder, created (0700, with
// missing parents) on every call; a failure is the OS text.
platform::Result<std::filesystem::path> backups_dir(platform::App& app);
platform::Result<std::filesystem::path> backup_images_dir(platform::App& app);

// Entry names of `dir` that pass `rule`, unreadable entries and a folder that
// cannot be listed giving nothing.
std::vector<std::string> entry_names(const std::filesystem::path& dir, NameRule rule);

// The daily files a save of `saved` deletes. The saved file stands for today:
// it is never deleted, and names dated after it (what a clock set back leaves)
// are kept without counting, so they never push today's out. Of the older
// names, those beyond the newest `keep` - 1 go.
std::vector<std::string> daily_backups_to_prune(std::vector<std::string> names,
                                                const std::string& saved, std::size_t keep);

// Picture file names not in `keep`.
std::vector<std::string> unkept_image_names(const std::vector<std::string>& names,
                                            const std::set<std::string>& keep);

// Regular files of `dir` that pass `rule`, by name in descending byte order.
std::vector<FileInfo> list_named_files(const std::filesystem::path& dir, NameRule rule);

// [{"name", "size"}, ...] in the given order.
platform::Reply respond_file_list(const std::vector<FileInfo>& files);

// Whether the file's content hashes (SHA-256, lower-case hex + ".bin") to its
// name. The answer is remembered per path with the file's inode, size and
// modification time, so an unchanged file is hashed once per process (a save
// replaces the file, so it is hashed again).
bool picture_file_matches_name(const std::filesystem::path& path);

}  // namespace quillett::backup
