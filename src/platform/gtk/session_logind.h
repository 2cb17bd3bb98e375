#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/session.h"

namespace quillett::platform::gtk {

// logind on the system bus: sleep, shutdown and the lock of our own session.
// Signals count only when they come from the owner of org.freedesktop.login1.
class LogindWatch {
 public:
  // Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS honoured); without
  // one the watch stays idle.
  explicit LogindWatch(SessionEventHandler handler);
  ~LogindWatch();
  LogindWatch(const LogindWatch&) = delete;
  LogindWatch& operator=(const LogindWatch&) = delete;

 private:
  static void on_manager_signal(GDBusConnection*, const char*, const char*, const char*,
                                const char* signal, GVariant* params, gpointer data);
  static void on_session_lock(GDBusConnection*, const char*, const char* path, const char*,
                              const char*, GVariant*, gpointer data);
  static void on_session_found(GObject* source, GAsyncResult* result, gpointer data);
  void find_session(bool by_pid);

  SessionEventHandler handler_;
  GDBusConnection* bus_ = nullptr;
  GCancellable* cancellable_;
  guint manager_signals_ = 0;
  guint lock_signal_ = 0;
  bool asked_by_pid_ = false;
  std::string session_path_;
};

}  // namespace quillett::platform::gtk
