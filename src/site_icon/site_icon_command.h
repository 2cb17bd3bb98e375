#pragma once

#include <string>

#include "platform/app.h"
#include "platform/ipc.h"

namespace quillett::site_icon {

// Command body (runs on a worker): the icon of host as a data URL, or an empty
// text; empty too when the application has no guarded network.
platform::Reply fetch_site_icon_reply(platform::App& app, const std::string& host);

}  // namespace quillett::site_icon
