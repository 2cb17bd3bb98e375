#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quillett::platform {

// The file name a download is saved under: the last path component of the
// name the page suggested (either slash separates), "download" when nothing
// usable is left. A page can therefore never aim a download outside the folder.
std::string download_file_name(std::string_view suggested);

// A path in `folder` for the suggested name that `exists` does not report:
// the name itself, else the name with " (1)", " (2)" … before its extension.
std::filesystem::path unique_download_path(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists);

// The folder downloads are saved into: the user's configured Downloads folder
// (`configured`, empty when none is set) when it exists or can be made, else
// `home`/Downloads, made when missing. Empty when neither can be had: the
// download then fails and is reported rather than landing loose in `home`.
std::filesystem::path downloads_folder(const std::filesystem::path& configured,
                                       const std::filesystem::path& home);

}  // namespace quillett::platform
