#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::mirror {

// The page's local-storage records, one file in the data folder. The page
// knows its form; the shell keeps the bytes.
inline constexpr std::string_view kMirrorFileName = "storage-mirror.json";

// Local storage holds at most a few million UTF-16 units; as JSON in UTF-8 that
// stays well below this, which still leaves room for escaped characters.
inline constexpr std::size_t kMirrorBodyLimit = 67'108'864;  // 64 MiB

// The reply word of a write that found the device or the quota full.
inline constexpr std::string_view kNoSpace = "no-space";

// Replaces the mirror with the raw body (1 to kMirrorBodyLimit bytes). A folder, pipe or
// link at the file's name or its temporary name is first moved aside, kept as
// `<name>.aside-N`. Errors: "input", "too-large", "no-space", or the failed step's text.
platform::Reply mirror_save(platform::App& app, platform::InvokeBody&& body,
                            std::size_t limit = kMirrorBodyLimit);

// The mirror's bytes, or null when there is none. A link, pipe or folder at the
// file's name (or its temporary name) is moved aside as mirror_save does, and reads
// as none; a file over `limit` bytes is an error with the bounded reader's text.
platform::Reply mirror_read(platform::App& app, std::size_t limit = kMirrorBodyLimit);

// A head the page writes stays far below this: its numbers and one digest a record.
inline constexpr std::size_t kMirrorHeadLimit = 262'144;  // 256 KiB

// What a start compares first, so that the records travel only where one differs: null when
// there is no mirror (names cleared as mirror_read does), else {"head", "recordsDigest"}: the
// file's text before its first `,"records":` and the SHA-256 (base64) of its bytes from there
// to the end. Both are null when no such head is found within kMirrorHeadLimit bytes or it is
// no UTF-8 text. A file over `limit` bytes is an error as for mirror_read.
platform::Reply mirror_read_head(platform::App& app, std::size_t limit = kMirrorBodyLimit);

// Keeps the mirror file under the first free name `<name>.aside-N` (a copy the page found
// older than what it confirmed, or no mirror file at all); null also when there is none.
platform::Reply mirror_set_aside(platform::App& app);

// Removes the mirror files kept aside by mirror_set_aside (regular files whose bytes begin as a
// mirror file does); whatever else was moved aside stays. Null, or the first failure's text.
platform::Reply mirror_drop_aside(platform::App& app);

// The bytes an unprivileged writer may still use on the data folder's file
// system, as {"bytes": n}. WebKit's picture database aborts without a reason
// when the disk is full; this lets the page tell that case apart.
platform::Reply data_free_space(platform::App& app);

}  // namespace quillett::mirror
