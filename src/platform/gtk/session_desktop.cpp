/*
 * Turns screensaver and session manager signals on the session bus into Lock and QueryEnd events
 * for one handler. The constructor subscribes and then registers as a client without waiting; the
 * object path in the reply is what later tells our end-of-session signals from those meant for
 * other clients. The destructor cancels a registration still under way, drops the subscriptions
 * and unregisters. The callbacks get a bare pointer to the watch, so the order of these steps
 * matters.
 */
#include "platform/gtk/session_desktop.h"

#include <cstring>
#include <utility>

namespace quillett::platform::gtk {
namespace {

// Serves as both the bus name and the interface name of the manager's calls.
constexpr const char* kManagerName = "org.gnome.SessionManager";
constexpr const char* kManagerPath = "/org/gnome/SessionManager";
constexpr const char* kClientInterface = "org.gnome.SessionManager.ClientPrivate";

// The name is likewise used as both the sender and the interface of the signal.
struct ScreenSaver {
  const char* name;
  const char* path;
};
// One path each: some lockers emit the same change on several paths.
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

}  // namespace

DesktopSessionWatch::DesktopSessionWatch(GDBusConnection* session_bus, SessionEventHandler handler,
                                         const std::string& app_id)
    : handler_(std::move(handler)), cancellable_(g_cancellable_new()) {
  if (session_bus == nullptr) return;
  // A reference of our own, so the caller may drop its own while the watch lives.
  bus_ = G_DBUS_CONNECTION(g_object_ref(session_bus));
  // The bound must match both kScreenSavers and the size of screensaver_signals_.
  for (std::size_t i = 0; i < 2; ++i) {
    screensaver_signals_[i] = g_dbus_connection_signal_subscribe(
        bus_, kScreenSavers[i].name, kScreenSavers[i].name, "ActiveChanged", kScreenSavers[i].path,
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &DesktopSessionWatch::on_screensaver, this, nullptr);
  }
  // Listening before registering, so nothing sent right after the reply is
  // missed; signals to other clients' paths are dropped in the handler.
  client_signals_ = g_dbus_connection_signal_subscribe(
      bus_, kManagerName, kClientInterface, nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &DesktopSessionWatch::on_client_signal, this, nullptr);
  // Set by the session manager when it started us from autostart.
  const char* startup_id = g_getenv("DESKTOP_AUTOSTART_ID");
  // Asynchronous, so start-up does not wait for the session manager, and without auto-start, so
  // the call does not launch one. The "(o)" reply type is checked by GIO, which lets on_registered
  // unpack the path without a test.
  g_dbus_connection_call(bus_, kManagerName, kManagerPath, kManagerName, "RegisterClient",
                         g_variant_new("(ss)", app_id.c_str(), startup_id ? startup_id : ""),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_,
                         &DesktopSessionWatch::on_registered, this);
}

DesktopSessionWatch::~DesktopSessionWatch() {
  // Comes first: a registration still pending then ends in on_registered with an error, and that
  // branch does not touch the destroyed watch.
  g_cancellable_cancel(cancellable_);
  if (bus_ != nullptr) {
    for (guint id : screensaver_signals_) {
      if (id != 0) g_dbus_connection_signal_unsubscribe(bus_, id);
    }
    if (client_signals_ != 0) g_dbus_connection_signal_unsubscribe(bus_, client_signals_);
    // Empty unless the registration was answered. The call has no callback, so nothing refers back
    // to this object once it is gone.
    if (!client_path_.empty()) {
      g_dbus_connection_call(bus_, kManagerName, kManagerPath, kManagerName, "UnregisterClient",
                             g_variant_new("(o)", client_path_.c_str()), nullptr,
                             G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }
    g_object_unref(bus_);
  }
  g_object_unref(cancellable_);
}

void DesktopSessionWatch::deliver(SessionEvent event) {
  // The copy keeps the callable alive while it runs. Callers must not touch the watch after
  // deliver, so it is the last step in each of them.
  SessionEventHandler handler = handler_;  // the handler may end this watch
  if (handler) handler(event);
}

void DesktopSessionWatch::on_screensaver(GDBusConnection*, const char*, const char*, const char*,
                                         const char*, GVariant* params, gpointer data) {
  // g_variant_get needs the exact type, so a signal of another shape is dropped. Only true is
  // reported; an unlock passes silently.
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
  gboolean active = FALSE;
  g_variant_get(params, "(b)", &active);
  if (active) static_cast<DesktopSessionWatch*>(data)->deliver(SessionEvent::Lock);
}

void DesktopSessionWatch::on_registered(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // Must return before data is used: after a cancel from the destructor it points to a destroyed
  // watch.
  if (reply == nullptr) {
    g_error_free(error);  // no session manager (or gone): nothing to hook
    return;
  }
  auto* self = static_cast<DesktopSessionWatch*>(data);
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  // "&o" only borrows the string from the reply, so it is copied before the unref.
  self->client_path_ = path;
  g_variant_unref(reply);
}

void DesktopSessionWatch::on_client_signal(GDBusConnection*, const char*, const char* path,
                                           const char*, const char* signal, GVariant*,
                                           gpointer data) {
  auto* self = static_cast<DesktopSessionWatch*>(data);
  // Until the registration is answered the path is empty and every client signal is ignored.
  if (self->client_path_.empty() || self->client_path_ != path) return;
  const bool query = std::strcmp(signal, "QueryEndSession") == 0;
  const bool end = std::strcmp(signal, "EndSession") == 0;
  // A cancelled logout clears the mark, so the next query is delivered again.
  if (std::strcmp(signal, "CancelEndSession") == 0) self->end_queried_ = false;
  if (!query && !end) return;
  // Consent at once; the save runs alongside and never holds the logout.
  g_dbus_connection_call(self->bus_, kManagerName, self->client_path_.c_str(), kClientInterface,
                         "EndSessionResponse", g_variant_new("(bs)", TRUE, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  // One logout gives one event: QueryEndSession then EndSession delivers QueryEnd once, and
  // EndSession alone delivers it too. Query, cancel, query delivers it twice. The mark is set
  // before deliver, as the handler may destroy the watch.
  const bool already_asked = end && self->end_queried_;
  if (query) self->end_queried_ = true;
  if (!already_asked) self->deliver(SessionEvent::QueryEnd);
}

}  // namespace quillett::platform::gtk
