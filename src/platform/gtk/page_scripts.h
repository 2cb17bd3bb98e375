#pragma once

#include <string>
#include <string_view>

namespace quillett::platform::gtk {

// Defines globalThis.__quilletShell (invoke, listen, __dispatch) in every
// top-level document before the document's own scripts. Its requests carry
// `bridge_token` (letters and digits) in the X-Quillett-Bridge header; the
// token lives only in the script's closure, and the built-ins the requests use
// are taken before page script can replace them, so no page object ever holds
// it.
std::string core_page_script(std::string_view bridge_token);

// Hands links meant for a new window (target _blank, Ctrl or Shift click) on
// http, https, mailto and tel addresses to the opener.
std::string_view opener_link_script();

}  // namespace quillett::platform::gtk
