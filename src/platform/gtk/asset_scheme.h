#pragma once

#include <webkit2/webkit2.h>

#include "platform/config.h"

namespace quillett::platform::gtk {

// Answers a quillet://localhost/… request from the embedded assets, with the
// content-security policy header on documents.
void handle_asset_request(WebKitURISchemeRequest* request, const AppConfig& config);

}  // namespace quillett::platform::gtk
