#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/session.h"

namespace quillett::platform::gtk {

// The session bus side: the screensaver's lock and the session manager's
// end-of-session queries, to which we register as a client.
class DesktopSessionWatch {
 public:
  // session_bus may be null: the watch then stays idle.
  DesktopSessionWatch(GDBusConnection* session_bus, SessionEventHandler handler,
                      const std::string& app_id);
  ~DesktopSessionWatch();
  DesktopSessionWatch(const DesktopSessionWatch&) = delete;
  DesktopSessionWatch& operator=(const DesktopSessionWatch&) = delete;

 private:
  static void on_screensaver(GDBusConnection*, const char*, const char*, const char*, const char*,
                             GVariant* params, gpointer data);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer data);
  static void on_client_signal(GDBusConnection*, const char*, const char* path, const char*,
                               const char* signal, GVariant*, gpointer data);
  void deliver(SessionEvent event);

  SessionEventHandler handler_;
  GDBusConnection* bus_ = nullptr;
  GCancellable* cancellable_;
  guint screensaver_signals_[2] = {0, 0};
  guint client_signals_ = 0;
  std::string client_path_;
  // QueryEndSession already asked for this logout: EndSession adds nothing.
  bool end_queried_ = false;
};

}  // namespace quillett::platform::gtk
