/*
 * Answers custom-scheme requests from the web view: it checks the URI against the configured
 * origin, asks serve_asset() for the path and hands the result to finish_scheme_request(). Each
 * refusal finishes the request with a not-found error before returning, so the page is not left
 * waiting.
 */
#include "platform/gtk/asset_scheme.h"

#include <string>

#include "platform/asset_server.h"
#include "platform/gtk/scheme_response.h"

namespace quillett::platform::gtk {

void handle_asset_request(WebKitURISchemeRequest* request, const AppConfig& config) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string expected_host = config.origin + "/";
  if (!uri || !std::string(uri).starts_with(expected_host)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // A null or empty path is served as the root.
  AssetResponse asset = serve_asset(config, path && *path ? path : "/");
  if (asset.status != 200) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  SchemeResponse response;
  response.content_type = asset.content_type;
  response.body.assign(asset.body.begin(), asset.body.end());
  if (asset.csp) response.headers.emplace_back("Content-Security-Policy", *asset.csp);
  finish_scheme_request(request, std::move(response));
}

}  // namespace quillett::platform::gtk
