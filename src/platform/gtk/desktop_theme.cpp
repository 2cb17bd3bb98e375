/*
 * Follows the desktop's light or dark preference and passes it to GTK's own setting.
 * follow_desktop_theme() starts the watching once: it subscribes to the settings portal and asks
 * for the current value, and turns to the GNOME setting if there is no session bus or the read
 * fails. Answers from either source are stored in one shared Follower, and apply() forwards them
 * while following is on. The replies and signals arrive through the GLib main loop, so one must be
 * running.
 */
#include "platform/gtk/desktop_theme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstring>

namespace quillett::platform::gtk {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr const char* kGnomeSchema = "org.gnome.desktop.interface";

struct Follower {
  bool following = false;
  bool started = false;
  // Empty means that no preference is known, which is different from a wish for light.
  std::optional<bool> dark;
  GDBusConnection* bus = nullptr;
  guint portal_signal = 0;
  GSettings* gnome = nullptr;
};

Follower& follower() {
  static Follower instance;
  return instance;
}

void apply() {
  Follower& state = follower();
  if (!state.following) return;
  // An unknown preference is applied as light.
  set_prefer_dark(state.dark.value_or(false));
}

// Read answers (v) holding the value, with some portals nesting one more variant.
GVariant* unwrap(GVariant* value) {
  // Takes its own reference first, so the caller's value stays valid and the result needs exactly
  // one unref, however many layers were removed.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  return inner;
}

void take_portal_value(GVariant* value) {
  GVariant* inner = unwrap(value);
  // A value of another type is ignored and the last known preference stays.
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    follower().dark = portal_scheme_is_dark(g_variant_get_uint32(inner));
    apply();
  }
  g_variant_unref(inner);
}

void on_gnome_changed(GSettings* settings, const char*, gpointer) {
  g_autofree char* scheme = g_settings_get_string(settings, kKey);
  follower().dark = gnome_scheme_is_dark(scheme);
  apply();
}

void start_gnome_fallback() {
  Follower& state = follower();
  if (state.gnome) return;
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return;
  // Schema and key are checked first because GSettings aborts the program when either is missing.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeSchema, TRUE);
  if (!schema) return;
  const bool has_key = g_settings_schema_has_key(schema, kKey);
  g_settings_schema_unref(schema);
  if (!has_key) return;
  state.gnome = g_settings_new(kGnomeSchema);
  g_signal_connect(state.gnome, "changed::color-scheme", G_CALLBACK(on_gnome_changed), nullptr);
  // The signal reports later changes only, so the current value is read here once.
  on_gnome_changed(state.gnome, kKey, nullptr);
}

void on_portal_read(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    g_error_free(error);
    start_gnome_fallback();
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  take_portal_value(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* params, gpointer) {
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // The two strings are borrowed from params, while the value is a new reference; that is why only
  // the value is released below.
  g_variant_get(params, "(&s&sv)", &name_space, &key, &value);
  // The signal also reports other settings, which must not alter the theme.
  if (std::strcmp(name_space, kNamespace) == 0 && std::strcmp(key, kKey) == 0) {
    take_portal_value(value);
  }
  g_variant_unref(value);
}

void start_watching() {
  Follower& state = follower();
  if (state.started) return;
  // Set before any attempt, so turning following off and on again never subscribes twice.
  state.started = true;
  state.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!state.bus) {
    start_gnome_fallback();
    return;
  }
  // Subscribed before the read is sent, so a change made in between is not missed.
  state.portal_signal = g_dbus_connection_signal_subscribe(
      state.bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
  // Asynchronous, so a slow portal does not block startup; after 5000 ms the call fails and
  // on_portal_read() uses the GNOME setting.
  g_dbus_connection_call(state.bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_portal_read, nullptr);
}

}  // namespace

// Maps 1 to dark and 2 to light; any other number, such as 0, gives no preference.
std::optional<bool> portal_scheme_is_dark(unsigned value) {
  if (value == 1) return true;
  if (value == 2) return false;
  return std::nullopt;
}

std::optional<bool> gnome_scheme_is_dark(const char* value) {
  if (!value) return std::nullopt;
  if (std::strcmp(value, "prefer-dark") == 0) return true;
  if (std::strcmp(value, "prefer-light") == 0) return false;
  return std::nullopt;
}

void set_prefer_dark(bool dark) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  gboolean now = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &now, nullptr);
  // Skips the write when nothing changes, which spares GTK a needless change notification.
  if (static_cast<bool>(now) == dark) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

void follow_desktop_theme(bool follow) {
  Follower& state = follower();
  // Turning this off does not stop the watching: the stored preference stays current, but apply()
  // no longer passes it on. Turning it on again therefore applies the latest known value at once.
  state.following = follow;
  if (!follow) return;
  start_watching();
  apply();
}

std::optional<bool> desktop_prefers_dark() {
  // Empty until a source has answered, so a call right after the first follow_desktop_theme(true)
  // may not have a result yet.
  return follower().dark;
}

}  // namespace quillett::platform::gtk
