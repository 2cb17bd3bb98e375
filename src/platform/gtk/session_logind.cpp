/*
 * Listens to logind on a private system-bus connection and reports sleep, shutdown and the lock of
 * our session to one handler. Sleep and shutdown come from the manager object and need no further
 * lookup. Lock signals arrive for all sessions, so the constructor also asks for our session's
 * path, first by process id and then by session id, and on_session_lock compares against it. The
 * destructor cancels that lookup before anything else, since its callback holds a bare pointer to
 * the watch.
 */
#include "platform/gtk/session_logind.h"

#include <unistd.h>

#include <cstring>
#include <utility>

namespace quillett::platform::gtk {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";

// A connection of our own rather than the shared system-bus singleton: that
// one ends the process when the bus goes away.
GDBusConnection* connect_system_bus() {
  // Both steps block the caller and ignore error details: without an address or a connection the
  // result is null and the watch stays idle.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (address == nullptr) return nullptr;
  // The message-bus flag makes GIO introduce itself to the bus daemon, without which a connection
  // opened by address could not exchange messages with other services.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  return bus;
}

}  // namespace

LogindWatch::LogindWatch(SessionEventHandler handler)
    : handler_(std::move(handler)), cancellable_(g_cancellable_new()) {
  bus_ = connect_system_bus();
  if (bus_ == nullptr) return;
  // No signal name is given, so every signal of the manager arrives here and on_manager_signal
  // picks out the two it wants.
  manager_signals_ = g_dbus_connection_signal_subscribe(
      bus_, kLogindName, kManagerInterface, nullptr, kManagerPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &LogindWatch::on_manager_signal, this, nullptr);
  // Subscribed before the session is known, so no Lock can slip through
  // between finding the session and listening to it.
  lock_signal_ = g_dbus_connection_signal_subscribe(bus_, kLogindName, kSessionInterface, "Lock",
                                                    nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                    &LogindWatch::on_session_lock, this, nullptr);
  find_session(true);
}

LogindWatch::~LogindWatch() {
  // A pending lookup then finishes as cancelled, which on_session_found recognises and leaves the
  // watch alone.
  g_cancellable_cancel(cancellable_);
  if (bus_ != nullptr) {
    if (manager_signals_ != 0) g_dbus_connection_signal_unsubscribe(bus_, manager_signals_);
    if (lock_signal_ != 0) g_dbus_connection_signal_unsubscribe(bus_, lock_signal_);
    // The connection is ours alone, so it is closed here and not merely released.
    g_dbus_connection_close(bus_, nullptr, nullptr, nullptr);
    g_object_unref(bus_);
  }
  g_object_unref(cancellable_);
}

// Starts one lookup and returns; the answer comes to on_session_found. At most two run, one after
// the other: by process id, then by XDG_SESSION_ID.
void LogindWatch::find_session(bool by_pid) {
  GVariant* params = nullptr;
  const char* method = nullptr;
  if (by_pid) {
    // Set before the call, so that a failed reply knows which lookup it belongs to.
    asked_by_pid_ = true;
    method = "GetSessionByPID";
    params = g_variant_new("(u)", static_cast<guint32>(getpid()));
  } else {
    asked_by_pid_ = false;
    const char* id = g_getenv("XDG_SESSION_ID");
    if (id == nullptr || *id == '\0') return;  // no session of ours: no lock hook
    method = "GetSession";
    params = g_variant_new("(s)", id);
  }
  g_dbus_connection_call(bus_, kLogindName, kManagerPath, kManagerInterface, method, params,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
                         &LogindWatch::on_session_found, this);
}

void LogindWatch::on_session_found(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    // Cancelled means the destructor has run, so data must not be used. Any other failure leaves
    // the watch alive.
    const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (gone) return;
    // A failed lookup by process id starts the second one, which sets asked_by_pid_ to false; if
    // that fails too the search ends here, with session_path_ empty and only the lock event lost.
    auto* self = static_cast<LogindWatch*>(data);
    // Started outside a session scope (a user service, say): try the session id.
    if (self->asked_by_pid_) self->find_session(false);
    return;
  }
  auto* self = static_cast<LogindWatch*>(data);
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  // The path is borrowed from the reply, so it is copied before the unref.
  self->session_path_ = path;
  g_variant_unref(reply);
}

void LogindWatch::on_manager_signal(GDBusConnection*, const char*, const char*, const char*,
                                    const char* signal, GVariant* params, gpointer data) {
  // Other manager signals carry other arguments, and unpacking those as "(b)" would be an error.
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
  gboolean starting = FALSE;
  g_variant_get(params, "(b)", &starting);
  if (!starting) return;  // the resume or the cancelled shutdown
  SessionEvent event;
  if (std::strcmp(signal, "PrepareForSleep") == 0) {
    event = SessionEvent::Suspend;
  } else if (std::strcmp(signal, "PrepareForShutdown") == 0) {
    event = SessionEvent::Shutdown;
  } else {
    return;
  }
  // Copied because the handler may destroy the watch; nothing of it is used after the call.
  SessionEventHandler handler = static_cast<LogindWatch*>(data)->handler_;
  if (handler) handler(event);
}

void LogindWatch::on_session_lock(GDBusConnection*, const char*, const char* path, const char*,
                                  const char*, GVariant*, gpointer data) {
  auto* self = static_cast<LogindWatch*>(data);
  // An empty path matches nothing. With session_path_ ending in "/session/_32", a Lock sent on
  // "/session/_33" is another session's and is ignored.
  if (self->session_path_.empty() || self->session_path_ != path) return;
  SessionEventHandler handler = self->handler_;
  if (handler) handler(SessionEvent::Lock);
}

}  // namespace quillett::platform::gtk
