#pragma once

#include <filesystem>

namespace quillett::platform {

// The folder the application data folders live in: $XDG_DATA_HOME when it is
// an absolute path, else ~/.local/share. The home folder is $HOME when set,
// else the user's entry in the user database, else "/".
std::filesystem::path data_home();

}  // namespace quillett::platform
