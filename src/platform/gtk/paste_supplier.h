#pragma once

#include <webkit2/webkit2.h>

namespace quillett::platform::gtk {

// The engine's own paste event carries no pictures from the X clipboard. For the
// user's own Ctrl+V this reads the clipboard in the shell and, when it offers a
// picture the page can take, dispatches one paste event holding it (and the text,
// when offered) at the focused element; a picture over the page's limit is not
// read, and the page is told it is too large. The key becomes the engine's
// plain-text paste when text is offered, so the engine never reads a picture itself.
void attach_paste_supplier(WebKitWebView* view);

}  // namespace quillett::platform::gtk
