/*
 * Turns a SchemeResponse into WebKit's response object, with the body as a memory stream, and
 * finishes the request with it.
 */
#include "platform/gtk/scheme_response.h"

#include <libsoup/soup.h>

namespace quillett::platform::gtk {

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  // The body moves to the heap because WebKit may read the stream after this function returns; the
  // GBytes deletes the string with its last reference.
  auto* text = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(reply, response.status, nullptr);
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!response.content_type.empty()) {
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  }
  // Replacing means the last of two equal names wins, and a Content-Type listed here overrides the
  // one set above.
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply);
  // Drops only our own references; WebKit holds its own for as long as it reads.
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace quillett::platform::gtk
