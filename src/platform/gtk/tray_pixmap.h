#pragma once

#include <glib.h>

#include "platform/services.h"

namespace quillett::platform::gtk {

// The StatusNotifierItem pixmap list a(iiay) for an icon: one entry, pixels
// as ARGB32 in network byte order (A, R, G, B per pixel). An icon whose size
// and data disagree, or no icon, gives an empty list. Floating reference.
GVariant* sni_pixmaps(const Icon* icon);

}  // namespace quillett::platform::gtk
