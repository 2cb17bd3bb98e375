#pragma once

#include <string>
#include <string_view>

#include "platform/ipc.h"

namespace quillett::platform {

// A header value counts only when every byte is a TAB or printable ASCII;
// a missing header or any other byte gives the empty text.
std::string header_text(const Headers& headers, std::string_view name);

}  // namespace quillett::platform
