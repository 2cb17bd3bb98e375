#pragma once

#include "platform/ipc_router.h"

namespace quillett::platform::gtk {

struct PluginSet {
  bool opener = false;
  bool clipboard = false;
};

// Adds the shell's built-in operations the page reaches as
// "plugin:<kind>|<operation>": event listen/unlisten, app version, window
// start_dragging/toggle_maximize, and the clipboard and opener writes of the
// plugins that were asked for.
void add_plugin_operations(IpcRouter& router, PluginSet plugins);

}  // namespace quillett::platform::gtk
