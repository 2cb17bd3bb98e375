#pragma once

#include <webkit2/webkit2.h>

namespace quillett::platform::gtk {

// Saves every download of the context's web views into the user's Downloads
// folder (the home folder when there is none) under a name no file has yet.
void handle_downloads(WebKitWebContext* context);

}  // namespace quillett::platform::gtk
