#pragma once

#include <webkit2/webkit2.h>

namespace quillett::platform::gtk {

// The engine's own paste event carries no pictures from the X clipboard. For the
// user's own Ctrl+V this reads the clipboard in the shell and, when it offers a
// picture, dispatches one paste event holding it (and the text, when offered) at
// the focused element. The key itself always goes on to WebKit.
void attach_paste_supplier(WebKitWebView* view);

}  // namespace quillett::platform::gtk
