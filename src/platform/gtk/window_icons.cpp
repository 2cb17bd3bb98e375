/*
 * Wraps each valid RGBA picture in a GdkPixbuf and hands the list to GTK as the default icons for
 * windows that set none of their own.
 */
#include "platform/gtk/window_icons.h"

#include <gtk/gtk.h>

namespace quillett::platform::gtk {

void set_default_window_icons(const std::vector<Icon>& icons) {
  GList* pixbufs = nullptr;
  for (const Icon& icon : icons) {
    const std::size_t stride = static_cast<std::size_t>(icon.width) * 4;
    // A mismatched size would let the pixbuf read past its bytes; 16 x 16 needs 64 * 16 = 1024.
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != stride * static_cast<std::size_t>(icon.height)) {
      continue;
    }
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, static_cast<int>(stride));
    g_bytes_unref(bytes);
    pixbufs = g_list_append(pixbufs, pixbuf);
  }
  if (pixbufs == nullptr) return;
  gtk_window_set_default_icon_list(pixbufs);
  // GTK holds its own references, so ours go with the list.
  g_list_free_full(pixbufs, g_object_unref);
}

}  // namespace quillett::platform::gtk
