#pragma once

#include <gtk/gtk.h>

namespace quillett::platform::gtk {

// The timestamp to present `window` with. Outside an input event (a summons
// by the tray or a second launch) an X11 window manager accepts the focus
// only with a current server time.
guint32 focus_timestamp(GtkWindow* window);

}  // namespace quillett::platform::gtk
