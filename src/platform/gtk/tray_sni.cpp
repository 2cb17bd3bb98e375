/*
 * Shows a tray icon by exporting an item and its menu on the session bus and registering the item
 * with a watcher. start sets up the exports, the host signals and the watch on the watcher's name;
 * callbacks drive everything after that. When a watcher appears, the item is registered and the
 * watcher is asked whether a host exists; the replies set flags, and report_host turns those into
 * calls of on_host_change. generation_ tells current host answers from outdated ones, while the
 * cancellable and the anchor cut off callbacks that arrive after the tray is gone.
 */
#include "platform/gtk/tray_sni.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/gtk/dbus_export.h"
#include "platform/gtk/tray_dbusmenu.h"
#include "platform/gtk/tray_pixmap.h"

namespace quillett::platform::gtk {
namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

const DbusInterface& item_interface() {
  static const DbusInterface interface {
    kItemInterface,
        {
            {"ContextMenu", {{"x", "i"}, {"y", "i"}}, {}},
            {"Activate", {{"x", "i"}, {"y", "i"}}, {}},
            {"SecondaryActivate", {{"x", "i"}, {"y", "i"}}, {}},
            {"Scroll", {{"delta", "i"}, {"orientation", "s"}}, {}},
        },
        {
            {"NewTitle", {}},       {"NewIcon", {}},    {"NewAttentionIcon", {}},
            {"NewOverlayIcon", {}}, {"NewToolTip", {}}, {"NewStatus", {{"status", "s"}}},
        },
        {
            {"Category", "s"},
            {"Id", "s"},
            {"Title", "s"},
            {"Status", "s"},
            {"WindowId", "i"},
            {"IconThemePath", "s"},
            {"IconName", "s"},
            {"IconPixmap", "a(iiay)"},
            {"OverlayIconName", "s"},
            {"OverlayIconPixmap", "a(iiay)"},
            {"AttentionIconName", "s"},
            {"AttentionIconPixmap", "a(iiay)"},
            {"AttentionMovieName", "s"},
            {"ToolTip", "(sa(iiay)ss)"},
            {"ItemIsMenu", "b"},
            {"Menu", "o"},
        },
  };
  return interface;
}

GVariant* empty_pixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

bool cancelled(GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

class SniTray;

// Context of one asynchronous call to the watcher: replies from a watcher
// that has gone meanwhile are dropped.
struct WatcherCall {
  // Not owned, and dangling once the tray is destroyed: reply handlers have to test for
  // cancellation before following it.
  SniTray* tray;
  unsigned generation;
};

// The name watch may report after the tray is gone; the tray clears this.
struct WatchAnchor {
  SniTray* tray;
};

class SniTray final : public Tray {
 public:
  // config_ is declared ahead of tooltip_ and pixmaps_, and members are initialised in declaration
  // order, so both read the config already moved in. The icon is converted once; sinking the list
  // makes the reference ours until the destructor drops it.
  SniTray(GDBusConnection* bus, TrayConfig config)
      : bus_(bus != nullptr ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr),
        config_(std::move(config)),
        tooltip_(config_.tooltip),
        pixmaps_(g_variant_ref_sink(sni_pixmaps(config_.icon ? &*config_.icon : nullptr))),
        cancellable_(g_cancellable_new()) {}

  ~SniTray() override {
    if (no_bus_report_ != 0) g_source_remove(no_bus_report_);
    // Pending calls still get their callback after this, but with a cancelled error, which is how
    // they know not to touch the tray.
    g_cancellable_cancel(cancellable_);
    // Cleared before the unwatch, because the anchor belongs to the watch and may be freed by it
    // at any point afterwards.
    if (watch_anchor_ != nullptr) watch_anchor_->tray = nullptr;
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    if (bus_ != nullptr) {
      if (host_registered_signal_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_, host_registered_signal_);
      }
      if (host_unregistered_signal_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_, host_unregistered_signal_);
      }
      if (item_registration_ != 0) g_dbus_connection_unregister_object(bus_, item_registration_);
    }
    menu_.reset();
    g_object_unref(cancellable_);
    g_variant_unref(pixmaps_);
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  SniTray(const SniTray&) = delete;
  SniTray& operator=(const SniTray&) = delete;

  Status start() {
    if (bus_ == nullptr) {
      // No session bus, so no host ever: say so once the loop runs.
      no_bus_report_ = g_idle_add(
          [](gpointer data) {
            auto* self = static_cast<SniTray*>(data);
            self->no_bus_report_ = 0;
            self->report_host();
            return G_SOURCE_REMOVE;
          },
          this);
      return Status::ok();
    }
    // The menu comes first because the item's Menu property names its path, and the item comes
    // before the watch because a host may read it as soon as it is registered. A failure part way
    // leaves the later ids at 0, which the destructor takes as nothing to undo.
    auto menu = DbusMenu::export_menu(bus_, kSniMenuPath, config_.menu, config_.on_menu);
    if (!menu) return Status::failure(menu.error());
    menu_ = std::move(menu).value();

    static const GDBusInterfaceVTable vtable = {
        &SniTray::on_method, &SniTray::on_get_property, nullptr, {}};
    auto item = export_dbus_object(bus_, kSniItemPath, item_interface(), vtable, this, "tray icon");
    if (!item) return Status::failure(item.error());
    item_registration_ = item.value();

    host_registered_signal_ = g_dbus_connection_signal_subscribe(
        bus_, kWatcherName, kWatcherInterface, "StatusNotifierHostRegistered", kWatcherPath,
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &SniTray::on_host_registered, this, nullptr);
    host_unregistered_signal_ = g_dbus_connection_signal_subscribe(
        bus_, kWatcherName, kWatcherInterface, "StatusNotifierHostUnregistered", kWatcherPath,
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &SniTray::on_host_unregistered, this, nullptr);

    // GLib calls one of the two handlers once it knows whether the name has an owner, so a desktop
    // without a watcher still leads to a first report of false. The last function frees the anchor
    // when the watch is finished with it.
    watch_anchor_ = new WatchAnchor{this};
    watch_ = g_bus_watch_name_on_connection(
        bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, &SniTray::on_watcher_appeared,
        &SniTray::on_watcher_vanished, watch_anchor_,
        [](gpointer anchor) { delete static_cast<WatchAnchor*>(anchor); });
    return Status::ok();
  }

  bool host_available() const override {
    return watcher_present_ && item_registered_ && host_registered_;
  }

  Status set_tooltip(const std::string& text) override {
    tooltip_ = text;
    // Without a bus there is no item and the text is just stored. Otherwise the signal carries no
    // text: it tells the host to read ToolTip again, and on_get_property then returns the new
    // value.
    if (item_registration_ != 0) {
      g_dbus_connection_emit_signal(bus_, nullptr, kSniItemPath, kItemInterface, "NewToolTip",
                                    nullptr, nullptr);
    }
    return Status::ok();
  }

 private:
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    const std::string name = method;
    TrayIconEvent event;
    bool report = true;
    if (name == "Activate") {
      event.button = TrayIconEvent::Button::Left;
    } else if (name == "SecondaryActivate") {
      event.button = TrayIconEvent::Button::Middle;
    } else if (name == "ContextMenu") {
      event.button = TrayIconEvent::Button::Right;
    } else {
      report = false;  // Scroll: nothing to do
    }
    // A copy, and the reply first: the handler may destroy the tray.
    auto handler = self->config_.on_icon;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (report && handler) handler(event);
  }

  static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                   const char* property, GError** error, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    const std::string name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(self->config_.id.c_str());
    if (name == "Title") return g_variant_new_string(self->config_.tooltip.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    // GDBus drops one reference on the returned value, so the cached list gets an extra one;
    // without it, repeated reads would free the list while the tray still uses it.
    if (name == "IconPixmap") return g_variant_ref(self->pixmaps_);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return empty_pixmaps();
    if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" ||
        name == "AttentionIconName" || name == "AttentionMovieName") {
      return g_variant_new_string("");
    }
    if (name == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), self->tooltip_.c_str(), "");
    }
    // A host that honours this opens the menu on a left click itself.
    if (name == "ItemIsMenu") return g_variant_new_boolean(self->config_.menu_on_left_click);
    if (name == "Menu") return g_variant_new_object_path(kSniMenuPath);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "unknown property %s",
                property);
    return nullptr;
  }

  static void on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer data) {
    SniTray* self = static_cast<WatchAnchor*>(data)->tray;
    if (self == nullptr) return;
    self->watcher_present_ = true;
    self->item_registered_ = false;
    ++self->generation_;
    // Starting from generation 0, this arrival makes it 1 and query_host makes it 2, so a host
    // answer has to carry 2 to count. report_host stays quiet until both the registration and the
    // query are settled.
    self->register_item();
    self->query_host();
  }

  static void on_watcher_vanished(GDBusConnection*, const char*, gpointer data) {
    SniTray* self = static_cast<WatchAnchor*>(data)->tray;
    if (self == nullptr) return;
    self->watcher_present_ = false;
    self->item_registered_ = false;
    self->host_registered_ = false;
    ++self->generation_;
    self->report_host();
  }

  static void on_host_registered(GDBusConnection*, const char*, const char*, const char*,
                                 const char*, GVariant*, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    self->host_registered_ = true;
    self->host_known_ = true;
    ++self->generation_;  // an earlier, slower answer must not undo this
    // An earlier registration may have failed, and a new host is the occasion to try again.
    // register_item clears registration_known_, so the report below then waits for that reply.
    if (!self->item_registered_ && self->watcher_present_) self->register_item();
    self->report_host();
  }

  static void on_host_unregistered(GDBusConnection*, const char*, const char*, const char*,
                                   const char*, GVariant*, gpointer data) {
    // Another host may remain; ask the watcher.
    static_cast<SniTray*>(data)->query_host();
  }

  // Tells the owner whether a host shows the item, once the watcher's answers
  // are in (a state between a call and its reply is not reported) and only
  // when that differs from what it was told last.
  void report_host() {
    // Answers matter only while a watcher is present; without one the result is false at once. For
    // example, registration succeeds while the query is open and nothing is said; the query
    // returns true and the owner hears true; a second true is swallowed; the watcher vanishes and
    // the owner hears false.
    if (watcher_present_ && !(registration_known_ && host_known_)) return;
    const bool available = host_available();
    if (reported_ && *reported_ == available) return;
    reported_ = available;
    if (config_.on_host_change) config_.on_host_change(available);
  }

  void register_item() {
    registration_known_ = false;
    // The callback runs once, on error or cancellation too, and frees the WatcherCall.
    // NO_AUTO_START keeps the call from launching a watcher that is not running.
    g_dbus_connection_call(bus_, kWatcherName, kWatcherPath, kWatcherInterface,
                           "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(bus_)), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_,
                           &SniTray::on_register_reply, new WatcherCall{this, generation_});
  }

  // host_registered_ keeps its old value while the query is open, and host_known_ holds back the
  // report until the reply, so losing one of two hosts causes no false report in between. Each
  // query takes a new generation: with queries 4 and 5 open, the reply to 4 is dropped.
  void query_host() {
    host_known_ = false;
    g_dbus_connection_call(
        bus_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_,
        &SniTray::on_host_reply, new WatcherCall{this, ++generation_});
  }

  static void on_register_reply(GObject* source, GAsyncResult* result, gpointer data) {
    WatcherCall call = *static_cast<WatcherCall*>(data);
    delete static_cast<WatcherCall*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply != nullptr) g_variant_unref(reply);
    const bool ok = error == nullptr;
    const bool gone = cancelled(error);
    g_clear_error(&error);
    // The order of the tests matters: a cancelled call may mean the tray is destroyed, so gone has
    // to end the check before the pointer is followed.
    if (gone || !call.tray->watcher_present_) return;
    // Registration stays valid across host-state queries, so only presence matters.
    if (ok) call.tray->item_registered_ = true;
    // A refusal is an answer too, so the flag is set either way and report_host stops waiting.
    call.tray->registration_known_ = true;
    call.tray->report_host();
  }

  static void on_host_reply(GObject* source, GAsyncResult* result, gpointer data) {
    WatcherCall call = *static_cast<WatcherCall*>(data);
    delete static_cast<WatcherCall*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    const bool gone = cancelled(error);
    g_clear_error(&error);
    bool registered = false;
    if (reply != nullptr) {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      // A variant can hold any type, while g_variant_get_boolean demands a boolean; anything else
      // counts as no host.
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
        registered = g_variant_get_boolean(value);
      }
      g_variant_unref(value);
      g_variant_unref(reply);
    }
    if (gone || call.generation != call.tray->generation_) return;
    // No answer counts as no host, so the window is never left unreachable.
    call.tray->host_registered_ = registered;
    call.tray->host_known_ = true;
    call.tray->report_host();
  }

  GDBusConnection* bus_;
  TrayConfig config_;
  std::string tooltip_;
  GVariant* pixmaps_;
  GCancellable* cancellable_;
  std::unique_ptr<DbusMenu> menu_;
  guint item_registration_ = 0;
  guint host_registered_signal_ = 0;
  guint host_unregistered_signal_ = 0;
  guint watch_ = 0;
  WatchAnchor* watch_anchor_ = nullptr;
  bool watcher_present_ = false;
  bool item_registered_ = false;
  bool host_registered_ = false;
  // Whether the last registration and host query have been answered.
  bool registration_known_ = false;
  bool host_known_ = false;
  // Empty until the first report, so that one is delivered whether it is true or false.
  std::optional<bool> reported_;
  guint no_bus_report_ = 0;
  unsigned generation_ = 0;
};

}  // namespace

// A null bus is accepted and gives a tray that reports no host. If start fails, the partly started
// tray is destroyed on return and its destructor undoes what was exported. Callbacks hold the
// tray's raw address, so it has to live on the heap.
Result<std::unique_ptr<Tray>> create_sni_tray(GDBusConnection* session_bus, TrayConfig config) {
  auto tray = std::make_unique<SniTray>(session_bus, std::move(config));
  Status started = tray->start();
  if (!started) return Result<std::unique_ptr<Tray>>::failure(started.error());
  return std::unique_ptr<Tray>(std::move(tray));
}

}  // namespace quillett::platform::gtk
