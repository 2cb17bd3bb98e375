#pragma once

#include <filesystem>
#include <string>

namespace quillett::platform::gtk {

// Tells the user that the data folder cannot hold the application's lock file,
// naming the folder and the reason: on standard error always, and in a small
// dialog, shown until it is closed, when a display can be opened.
void alert_unwritable_data_folder(const std::string& display_name,
                                  const std::filesystem::path& folder, const std::string& reason);

}  // namespace quillett::platform::gtk
