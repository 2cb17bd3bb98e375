#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/header_text.h"
#include "platform/ipc.h"

namespace quillett::backup {

inline constexpr std::size_t kBackupBodyLimit = 536'870'912;  // 512 MiB
inline constexpr std::size_t kImageBodyLimit = 67'108'864;    // 64 MiB
inline constexpr std::string_view kBackupNameHeader = "x-backup-name";

// "quillet-auto-YYYY-MM-DD.json" by shape (the digits are not checked as a date).
bool is_auto_backup_name(std::string_view name);
// 64 lower-case hexadecimal digits followed by ".bin".
bool is_image_file_name(std::string_view name);

using platform::header_text;

struct NamedBody {
  std::string error;  // empty on success, else "input", "too-large" or "name"
  std::string name;
  platform::Bytes bytes;
};

using NameRule = bool (*)(std::string_view);

// Takes a raw upload and its file name from the x-backup-name header,
// checking (in order) that the body is raw, within the limit, not empty, and
// that the name passes the rule.
NamedBody take_named_body(platform::InvokeBody&& body, const platform::Headers& headers,
                          std::size_t limit, NameRule rule);

}  // namespace quillett::backup
