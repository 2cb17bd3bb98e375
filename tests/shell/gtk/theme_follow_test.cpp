/*
 * Checks that GTK's dark preference tracks the desktop's colour scheme, and that it stops tracking
 * once a theme is chosen. A small portal service on the session bus holds the scheme, answers
 * reads with it and signals changes, while the code under test reacts through the main loop. The
 * tests therefore wait with pump_until after a change instead of reading at once. GTK's default
 * settings object and the follow switch are shared by the whole process, so each GTK test sets the
 * switch itself before it measures.
 */
#include "platform/gtk/desktop_theme.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "gtk_test_support.h"

namespace quillett::platform::gtk {
namespace {

using gtk_test::pump_until;

// Absent or unknown input must give no answer, not light: 0, 7, "default" and a null string read
// as nullopt, which callers can tell apart from false.
TEST(DesktopTheme, ReadsThePortalAndGnomeWords) {
  EXPECT_EQ(portal_scheme_is_dark(1), true);
  EXPECT_EQ(portal_scheme_is_dark(2), false);
  EXPECT_EQ(portal_scheme_is_dark(0), std::nullopt);
  EXPECT_EQ(portal_scheme_is_dark(7), std::nullopt);
  EXPECT_EQ(gnome_scheme_is_dark("prefer-dark"), true);
  EXPECT_EQ(gnome_scheme_is_dark("prefer-light"), false);
  EXPECT_EQ(gnome_scheme_is_dark("default"), std::nullopt);
  EXPECT_EQ(gnome_scheme_is_dark(nullptr), std::nullopt);
}

// The desktop portal's Settings interface on the test's private session bus.
class PortalStandIn {
 public:
  // Every early return leaves bus_ or registration_ at its zero value, which ready() reports, so
  // the test stops there instead of waiting for signals that cannot come.
  PortalStandIn() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address) return;
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus_) return;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.portal.Settings'>"
        "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='v' direction='out'/></method>"
        "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
        "</interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {&PortalStandIn::on_method, nullptr, nullptr, {}};
    // The registration passes this as user data, so the object must stay at its address until the
    // destructor unregisters it. GDBus keeps its own reference to the interface description, so
    // the node can be released right after.
    registration_ =
        g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
  }
  ~PortalStandIn() {
    if (!bus_) return;
    // Unregistering comes first, so no later call is handed a pointer to a destroyed object.
    g_dbus_connection_unregister_object(bus_, registration_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  bool ready() const { return bus_ != nullptr && registration_ != 0; }

  void change(guint32 scheme) {
    // The value is stored before the signal goes out, so a listener that answers the signal with a
    // Read gets the new scheme.
    scheme_ = scheme;
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance",
                                                "color-scheme", g_variant_new_uint32(scheme)),
                                  nullptr);
    // Emitting only queues the message; the flush sends it before the test starts to wait.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    // The older Read nests the value in one more variant.
    auto* self = static_cast<PortalStandIn*>(data);
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(self->scheme_))));
  }

  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  // Starts as dark, so the first follow has to turn GTK dark from a Read alone, with no signal
  // sent.
  guint32 scheme_ = 1;
};

bool prefers_dark_now() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

TEST(DesktopTheme, TheSystemThemeFollowsThePortalUntilAThemeIsChosen) {
  // GLib fixes the user folders at their first use: this file sorts after the backend
  // tests, which point them at a private home before GTK starts.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  PortalStandIn portal;
  ASSERT_TRUE(portal.ready());

  follow_desktop_theme(true);
  EXPECT_TRUE(pump_until([] { return desktop_prefers_dark() == true && prefers_dark_now(); }));

  portal.change(2);
  EXPECT_TRUE(pump_until([] { return desktop_prefers_dark() == false && !prefers_dark_now(); }));

  // A chosen theme is no longer moved by the desktop.
  follow_desktop_theme(false);
  portal.change(1);
  // Waiting for the desktop value proves that the signal has arrived. Without it the next check
  // could pass merely because the change was still on its way.
  EXPECT_TRUE(pump_until([] { return desktop_prefers_dark() == true; }));
  EXPECT_FALSE(prefers_dark_now());
}

TEST(DesktopTheme, SettingThePreferenceItAlreadyHasRestylesNothing) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  // Following is switched off so that a desktop change cannot add to the count.
  follow_desktop_theme(false);
  int notified = 0;
  gulong handler = g_signal_connect_swapped(gtk_settings_get_default(),
                                            "notify::gtk-application-prefer-dark-theme",
                                            G_CALLBACK(+[](int* count) { ++*count; }), &notified);
  // Counts relative to the starting value, whichever it is. Starting from false: set false gives
  // 0, set true gives 1, true again stays at 1, and back to false gives 2, which also restores the
  // setting.
  const bool start = prefers_dark_now();
  set_prefer_dark(start);
  EXPECT_EQ(notified, 0);
  set_prefer_dark(!start);
  EXPECT_EQ(prefers_dark_now(), !start);
  set_prefer_dark(!start);
  EXPECT_EQ(notified, 1);
  set_prefer_dark(start);
  EXPECT_EQ(notified, 2);
  // The settings object outlives this test, while the handler points at a local counter.
  g_signal_handler_disconnect(gtk_settings_get_default(), handler);
}

}  // namespace
}  // namespace quillett::platform::gtk
