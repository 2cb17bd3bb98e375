/*
 * Turns an icon's RGBA bytes into the one-entry pixmap list that a tray host reads, or into an
 * empty list when the icon cannot be used.
 */
#include "platform/gtk/tray_pixmap.h"

#include <cstddef>

namespace quillett::platform::gtk {

GVariant* sni_pixmaps(const Icon* icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (icon != nullptr && icon->width > 0 && icon->height > 0 &&
      icon->rgba.size() ==
          static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height) * 4) {
    Bytes argb(icon->rgba.size());
    // Moves alpha to the front: the RGBA bytes 10, 20, 30, 255 become 255, 10, 20, 30.
    for (std::size_t i = 0; i < argb.size(); i += 4) {
      argb[i] = icon->rgba[i + 3];
      argb[i + 1] = icon->rgba[i];
      argb[i + 2] = icon->rgba[i + 1];
      argb[i + 3] = icon->rgba[i + 2];
    }
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guint8));
    g_variant_builder_add(&list, "(ii@ay)", icon->width, icon->height, bytes);
  }
  return g_variant_builder_end(&list);
}

}  // namespace quillett::platform::gtk
