#pragma once

#include <string>

namespace quillett::platform {

// Why the data folder cannot be written, for the user: a Chinese sentence for
// the common causes (read-only disk, no permission, no space), then the
// system's own text; other causes give the system's text alone.
std::string data_folder_reason(int error_code);

}  // namespace quillett::platform
