#pragma once

#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace quillett::platform::gtk {

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Finishes `request` with the response (status, headers and body).
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response);

}  // namespace quillett::platform::gtk
