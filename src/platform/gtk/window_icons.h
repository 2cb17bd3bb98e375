#pragma once

#include <vector>

#include "platform/services.h"

namespace quillett::platform::gtk {

// Gives every window of the process these icons (one per size), so the window
// manager and the taskbar pick the size they draw. Main thread, after GTK starts.
void set_default_window_icons(const std::vector<Icon>& icons);

}  // namespace quillett::platform::gtk
