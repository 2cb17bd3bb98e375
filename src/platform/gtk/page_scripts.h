#pragma once

#include <string_view>

namespace quillett::platform::gtk {

// Defines globalThis.__quilletShell (invoke, listen, __dispatch) in every
// top-level document before the document's own scripts.
std::string_view core_page_script();

// Hands links meant for a new window (target _blank, Ctrl or Shift click) on
// http, https, mailto and tel addresses to the opener.
std::string_view opener_link_script();

}  // namespace quillett::platform::gtk
