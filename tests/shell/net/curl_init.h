#pragma once

#include <curl/curl.h>

namespace quillett::net::testing {

// libcurl's global set-up, once per test program before any client runs.
inline const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

}  // namespace quillett::net::testing
