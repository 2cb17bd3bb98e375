#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "platform/app.h"
#include "platform/ipc_router.h"

namespace quillett::platform::gtk {

inline constexpr std::size_t kDefaultIpcBodyLimit = std::size_t{256} * 1024 * 1024;

struct IpcSchemeContext {
  App* app = nullptr;
  const IpcRouter* router = nullptr;
  std::string origin;  // the only origin allowed to call, e.g. "quillet://localhost"
  // What the page API's requests carry in X-Quillett-Bridge. A request without
  // it is refused before its body is touched: WebKit's body reader must never
  // see blob-backed bodies (Blob, File, FormData), which bring the process down.
  std::string bridge_token;
  // Label of the window that shows `view`, or empty for an unknown view.
  std::function<std::string(WebKitWebView* view)> label_of;
  // How many body bytes a command takes at most; reading stops one byte past
  // it, so the command sees that the body was larger. Unset: kDefaultIpcBodyLimit.
  std::function<std::size_t(std::string_view command)> body_limit_of;
};

// Answers ipc://localhost/<command>: POST from our origin only, JSON or raw
// body with request headers in, 200 JSON / octet-stream or 400 with a JSON
// error string out. CORS preflights (OPTIONS) are answered for our origin.
void handle_ipc_request(WebKitURISchemeRequest* request, const IpcSchemeContext& context);

}  // namespace quillett::platform::gtk
