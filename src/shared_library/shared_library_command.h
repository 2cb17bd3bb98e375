#pragma once

#include <string>

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::shared_library {

// Command body (runs on a worker): the library text, or its error text.
platform::Reply fetch_shared_library_reply(platform::App& app, const std::string& url);

}  // namespace quillett::shared_library
