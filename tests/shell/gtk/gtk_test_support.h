#pragma once

// Helpers for tests that drive the real GTK/WebKitGTK backend (header only:
// every *_test.cpp here is one binary).

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "platform/config.h"

namespace quillett::gtk_test {

// Runs the default main context until `done` or the timeout; true when done.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

inline void pump_for(std::chrono::milliseconds duration) {
  pump_until([] { return false; }, duration);
}

struct JsCall {
  bool done = false;
  nlohmann::json result;
};

inline void on_js_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<JsCall*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (!value) {
    call->result = {{"error", error ? error->message : "unknown"}};
    if (error) g_error_free(error);
  } else {
    if (!jsc_value_is_undefined(value)) {
      g_autofree char* text = jsc_value_to_json(value, 0);
      call->result = text ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
    }
    g_object_unref(value);
  }
  call->done = true;
}

// Runs `body` as an async function in the page and returns its JSON result;
// a rejection or exception yields {"error": message}.
inline nlohmann::json run_js(WebKitWebView* view, const std::string& body,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto* call = new JsCall();  // leaked on timeout: the callback may still come
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_js_done, call);
  if (!pump_until([&] { return call->done; }, timeout)) return {{"error", "timeout"}};
  nlohmann::json result = std::move(call->result);
  delete call;
  return result;
}

// A fresh private folder under /tmp, mode 0700.
inline std::string make_private_dir(const std::string& stem) {
  std::string pattern = "/tmp/" + stem + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The address of a Unix socket at `path` (short enough for sun_path in tests).
inline sockaddr_un unix_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

}  // namespace quillett::gtk_test
