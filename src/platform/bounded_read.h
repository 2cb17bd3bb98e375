#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/ipc.h"
#include "platform/result.h"

namespace quillett::platform {

// Whether a symbolic link as the path's last part is read through or refused.
enum class Links { Refuse, Follow };

// Bounds for the small files the shell keeps in its data folder.
inline constexpr std::size_t kStateFileLimit = std::size_t{8} * 1024;

// The whole of the regular file at `path` when it holds at most `max_bytes`.
// Opening never waits on a pipe or device, and only a regular file is read;
// anything else (missing, a folder, a pipe, a link under Links::Refuse, an
// unreadable or larger file) is a failure with the OS text of the reason.
// Never throws.
Result<Bytes> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                           Links links = Links::Refuse) noexcept;

// The same, as text.
Result<std::string> read_bounded_text(const std::filesystem::path& path, std::size_t max_bytes,
                                      Links links = Links::Refuse) noexcept;

}  // namespace quillett::platform
