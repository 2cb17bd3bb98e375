#include "platform/gtk/focus_time.h"

// Kept apart: the X11 headers define macros (Status, None, …) that clash with ours.
#include <gdk/gdkx.h>

namespace quillett::platform::gtk {

guint32 focus_timestamp(GtkWindow* window) {
  guint32 time = gtk_get_current_event_time();
  if (time != GDK_CURRENT_TIME) return time;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
  return GDK_CURRENT_TIME;
}

}  // namespace quillett::platform::gtk
