/*
 * Tests the tray icon over a real session bus, with a watcher played on a second connection so
 * that requests travel as they would between processes. The tray registers its bus name with the
 * watcher; the tests then use that name to read properties, fetch the menu and send clicks, and
 * the tray's callbacks record what arrives. Both ends run in one thread's main loop, so calls to
 * the tray must be asynchronous and pumped. Calls to the bus daemon itself may block, because the
 * daemon answers from elsewhere. The pixmap conversion is also checked directly, without a bus.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk_test_support.h"
#include "platform/gtk/tray_pixmap.h"
#include "platform/gtk/tray_sni.h"

namespace quillett::platform::gtk {
namespace {

using gtk_test::pump_until;

// Opens a connection separate from the shared one that g_bus_get_sync hands out, with its own
// unique name. The tests need that difference to tell the tray's sender name from the watcher's.
// The caller owns the returned reference.
GDBusConnection* new_session_connection() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  return bus;
}

// A call answered by code in this thread's main context, so it cannot block.
GVariant* call(GDBusConnection* bus, const std::string& dest, const char* path, const char* iface,
               const char* method, GVariant* params) {
  GAsyncResult* result = nullptr;
  // The callback takes its own reference because GIO keeps the result alive just for the duration
  // of the callback, while it is read after pumping has ended. The call gives up after 5000 ms and
  // then finishes with an error.
  g_dbus_connection_call(
      bus, dest.c_str(), path, iface, method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        *static_cast<GAsyncResult**>(data) = G_ASYNC_RESULT(g_object_ref(res));
      },
      &result);
  EXPECT_TRUE(pump_until([&] { return result != nullptr; }));
  // A wait that ran out has already been recorded as a failure; returning null lets callers stop
  // at their own null checks.
  if (result == nullptr) return nullptr;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(bus, result, &error);
  g_object_unref(result);
  // An error reply fails the test with the method name and yields null, so callers test the reply
  // before they unpack it.
  if (error != nullptr) {
    ADD_FAILURE() << method << ": " << error->message;
    g_error_free(error);
  }
  return reply;
}

// GDBus checks incoming calls against this description before it runs a handler. A method or
// property that is missing here is refused by the bus library and never reaches on_method or
// on_property.
constexpr const char* kWatcherXml = R"XML(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
)XML";

// Stands in for the panel's watcher on its own connection, like a separate process.
class FakeWatcher {
 public:
  // Exports the object but does not take the well-known name, so a test decides when the watcher
  // becomes visible by calling appear(). That allows a tray to start before its panel.
  FakeWatcher() : bus_(new_session_connection()) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        &FakeWatcher::on_method, &FakeWatcher::on_property, nullptr, {}};
    registration_ = g_dbus_connection_register_object(
        bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
  }
  ~FakeWatcher() {
    // The name goes first, while the object still answers, so the watcher vanishes from the bus as
    // a whole rather than as a name with nothing behind it.
    leave();
    g_dbus_connection_unregister_object(bus_, registration_);
    g_object_unref(bus_);
  }

  void appear() { owned_ = request_name(bus_, "RequestName", TRUE); }
  void leave() {
    // The guard makes a second leave() harmless: the destructor calls it again after a test has
    // already left.
    if (owned_) request_name(bus_, "ReleaseName", FALSE);
    owned_ = false;
  }
  void set_host(bool present) {
    // Set before the signal, so a tray that reads IsStatusNotifierHostRegistered on hearing it
    // gets the new value. The name stays owned; just the host comes or goes.
    host_ = present;
    g_dbus_connection_emit_signal(
        bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
        present ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr,
        nullptr);
  }

  GDBusConnection* bus() const { return bus_; }
  const std::vector<std::string>& items() const { return items_; }
  const std::vector<std::string>& senders() const { return senders_; }

 private:
  static bool request_name(GDBusConnection* bus, const char* method, gboolean with_flags) {
    // RequestName takes a name and flags, ReleaseName the name alone, so the argument tuple has to
    // differ or the daemon rejects the call.
    GVariant* params = with_flags ? g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u)
                                  : g_variant_new("(s)", "org.kde.StatusNotifierWatcher");
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        params, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply == nullptr) return false;
    guint32 code = 0;
    g_variant_get(reply, "(u)", &code);
    g_variant_unref(reply);
    // Code 1 is the success answer of both calls. Any other code leaves owned_ false after
    // appear(), and leave() then has nothing to release.
    return code == 1;
  }

  static void on_method(GDBusConnection*, const char* sender, const char*, const char*,
                        const char* method, GVariant* params, GDBusMethodInvocation* invocation,
                        gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    if (g_str_equal(method, "RegisterStatusNotifierItem")) {
      const char* service = nullptr;
      // The & form borrows the string from params, which last only for this call; emplace_back
      // makes the copy that is kept.
      g_variant_get(params, "(&s)", &service);
      self->items_.emplace_back(service);
      // Both lists grow together, so senders_[i] is the connection that registered items_[i].
      self->senders_.emplace_back(sender);
    }
    // Every method is answered, with an empty reply, including the host registration that is not
    // recorded. An unanswered call would keep its sender waiting until the timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* on_property(GDBusConnection*, const char*, const char*, const char*,
                               const char* name, GError**, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    if (g_str_equal(name, "IsStatusNotifierHostRegistered")) {
      return g_variant_new_boolean(self->host_);
    }
    if (g_str_equal(name, "ProtocolVersion")) return g_variant_new_int32(0);
    // The remaining declared property is RegisteredStatusNotifierItems, whose type needs a string
    // array, here an empty one.
    return g_variant_new_strv(nullptr, 0);
  }

  GDBusConnection* bus_;
  guint registration_ = 0;
  bool owned_ = false;
  // A host is present from the start, so appear() alone is enough to make the tray report itself
  // available.
  bool host_ = true;
  std::vector<std::string> items_;
  std::vector<std::string> senders_;
};

// What the tray's callbacks reported, in order of arrival. The tests compare whole lists, so an
// extra or repeated callback fails as surely as a missing one.
struct Recorded {
  std::vector<std::string> menu;
  std::vector<TrayIconEvent> clicks;
  std::vector<bool> hosts;  // what on_host_change was told, in order
};

class SniTrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(session_, nullptr) << "needs a session bus (scripts/with-display)";
  }
  void TearDown() override {
    // The tray goes before the connection it was created with, and while recorded_, which its
    // callbacks write to, still exists.
    tray_.reset();
    if (session_ != nullptr) g_object_unref(session_);
  }

  TrayConfig config() {
    TrayConfig c;
    c.id = "quillet";
    c.tooltip = "Quillett";
    // The order matters beyond looks: menu item ids on the bus are positions counted from 1, so
    // "quick" is 1, the separator 3 and "quit" 4. The tests send clicks by these numbers.
    c.menu = {{"quick", "快速搜索", false},
              {"open", "打开 Quillett", false},
              {"", "", true},
              {"quit", "退出", false}};
    // Two pixels by one, four bytes each, makes the eight bytes given. The first pixel, 10, 20,
    // 30, 40, is expected on the bus as 0x28, 0x0a, 0x14, 0x1e: the alpha value 40 moves to the
    // front.
    c.icon = Icon{2, 1, {10, 20, 30, 40, 50, 60, 70, 80}};
    c.on_menu = [this](const std::string& id) { recorded_.menu.push_back(id); };
    c.on_icon = [this](const TrayIconEvent& e) { recorded_.clicks.push_back(e); };
    c.on_host_change = [this](bool available) { recorded_.hosts.push_back(available); };
    return c;
  }

  void start_tray() {
    auto tray = create_sni_tray(session_, config());
    // A fatal assertion leaves just this function, not the test. Callers therefore wrap it in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with a null tray_.
    ASSERT_TRUE(tray.is_ok()) << tray.error();
    tray_ = std::move(tray).value();
  }

  // Registered and shown: what a host sees.
  void start_registered(FakeWatcher& watcher) {
    // The watcher is on the bus before the tray starts, so the tray's first search finds it and no
    // "unavailable" report comes first.
    watcher.appear();
    start_tray();
    ASSERT_TRUE(pump_until([&] { return tray_->host_available(); }));
    ASSERT_EQ(watcher.items().size(), 1u);
    // The registered name is the address for later calls, just as a real host would learn it.
    service_ = watcher.items()[0];
  }

  GVariant* item_property(FakeWatcher& watcher, const char* name) {
    GVariant* reply = call(watcher.bus(), service_, kSniItemPath, "org.freedesktop.DBus.Properties",
                           "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    // Unpacking v yields a new reference to the inner value, so the reply can be released and the
    // caller owns what is returned.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }

  std::string string_property(FakeWatcher& watcher, const char* name) {
    GVariant* value = item_property(watcher, name);
    if (value == nullptr) return "<none>";
    // Printing with type annotations makes the types part of the comparison: Menu must be an
    // object path, not a plain string, and an empty array shows its element type.
    gchar* printed = g_variant_print(value, TRUE);
    std::string text = printed;
    g_free(printed);
    g_variant_unref(value);
    return text;
  }

  GDBusConnection* session_ = nullptr;
  std::unique_ptr<Tray> tray_;
  std::string service_;
  Recorded recorded_;
};

TEST_F(SniTrayTest, RegistersWithTheWatcherAndPublishesItsProperties) {
  FakeWatcher watcher;
  ASSERT_NO_FATAL_FAILURE(start_registered(watcher));
  // The watcher saw the call come from the connection given to create_sni_tray, and the name
  // registered is that connection's unique name.
  EXPECT_EQ(watcher.senders()[0], g_dbus_connection_get_unique_name(session_));
  EXPECT_EQ(service_, g_dbus_connection_get_unique_name(session_));

  EXPECT_EQ(string_property(watcher, "Id"), "'quillet'");
  EXPECT_EQ(string_property(watcher, "Category"), "'ApplicationStatus'");
  EXPECT_EQ(string_property(watcher, "Status"), "'Active'");
  EXPECT_EQ(string_property(watcher, "Title"), "'Quillett'");
  EXPECT_EQ(string_property(watcher, "ToolTip"), "('', @a(iiay) [], 'Quillett', '')");
  EXPECT_EQ(string_property(watcher, "ItemIsMenu"), "false");
  EXPECT_EQ(string_property(watcher, "Menu"), "objectpath '/MenuBar'");
  // RGBA 10,20,30,40 | 50,60,70,80 as ARGB bytes.
  EXPECT_EQ(string_property(watcher, "IconPixmap"),
            "[(2, 1, [byte 0x28, 0x0a, 0x14, 0x1e, 0x50, 0x32, 0x3c, 0x46])]");

  // Reading the property again shows that the new text is served after registration, without
  // registering anew.
  ASSERT_TRUE(tray_->set_tooltip("Quillett 2").is_ok());
  EXPECT_EQ(string_property(watcher, "ToolTip"), "('', @a(iiay) [], 'Quillett 2', '')");
}

TEST_F(SniTrayTest, MenuLayoutHoldsTheEntriesInOrder) {
  FakeWatcher watcher;
  ASSERT_NO_FATAL_FAILURE(start_registered(watcher));
  // Asks for item 0, the root, with depth -1 and an empty property filter; the configured entries
  // are expected as its direct children.
  GVariant* reply =
      call(watcher.bus(), service_, kSniMenuPath, "com.canonical.dbusmenu", "GetLayout",
           g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  ASSERT_NE(reply, nullptr);
  guint32 revision = 0;
  GVariant* root = nullptr;
  // The @ keeps the root as one value instead of unpacking it. Its child 2 is the array of submenu
  // items, after the id and the properties.
  g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
  GVariant* children = g_variant_get_child_value(root, 2);
  ASSERT_EQ(g_variant_n_children(children), 4u);

  struct Expected {
    const char* label;
    bool separator;
  };
  const Expected expected[] = {
      {"快速搜索", false}, {"打开 Quillett", false}, {"", true}, {"退出", false}};
  for (gsize i = 0; i < 4; ++i) {
    // Items in the array are boxed as variants, so each must be unwrapped before its id and
    // properties can be read.
    GVariant* child = g_variant_get_variant(g_variant_get_child_value(children, i));
    gint32 id = 0;
    GVariant* props = nullptr;
    g_variant_get(child, "(i@a{sv}av)", &id, &props, nullptr);
    // Id 0 belongs to the root, so the entries start at 1.
    EXPECT_EQ(id, static_cast<gint32>(i + 1));
    const char* type = nullptr;
    const char* label = nullptr;
    gboolean enabled = TRUE;
    // A missing type marks an ordinary entry, so the lookup result itself is checked and not just
    // the string.
    const bool has_type = g_variant_lookup(props, "type", "&s", &type);
    if (expected[i].separator) {
      EXPECT_TRUE(has_type && g_str_equal(type, "separator")) << i;
    } else {
      EXPECT_FALSE(has_type) << i;
      ASSERT_TRUE(g_variant_lookup(props, "label", "&s", &label)) << i;
      EXPECT_STREQ(label, expected[i].label);
      // A missing "enabled" counts as enabled; the value is checked only when the tray sends one.
      if (g_variant_lookup(props, "enabled", "b", &enabled)) {
        EXPECT_TRUE(enabled) << i;
      }
    }
    EXPECT_EQ(g_variant_lookup_value(props, "shortcut", nullptr), nullptr) << i;
    g_variant_unref(props);
    g_variant_unref(child);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(reply);

  // Hosts ask before showing; the fixed menu never needs an update.
  GVariant* about = call(watcher.bus(), service_, kSniMenuPath, "com.canonical.dbusmenu",
                         "AboutToShow", g_variant_new("(i)", 0));
  ASSERT_NE(about, nullptr);
  EXPECT_STREQ(g_variant_print(about, FALSE), "(false,)");
  g_variant_unref(about);
}

// Five events give three callbacks: item 1 gives "quick", item 3 is the separator, item 2 is first
// hovered and then clicked for "open", and item 4 gives "quit".
TEST_F(SniTrayTest, MenuClicksReachTheHandlerWithTheEntryId) {
  FakeWatcher watcher;
  ASSERT_NO_FATAL_FAILURE(start_registered(watcher));
  struct Case {
    gint32 item;
    const char* event;
  };
  // Separator and non-click events produce nothing.
  const Case cases[] = {
      {1, "clicked"}, {3, "clicked"}, {2, "hovered"}, {2, "clicked"}, {4, "clicked"}};
  for (const Case& c : cases) {
    // Waiting for each reply keeps the events in order. The list is compared without further
    // pumping, so the handler must have run by the time the last reply is here.
    GVariant* reply = call(watcher.bus(), service_, kSniMenuPath, "com.canonical.dbusmenu", "Event",
                           g_variant_new("(isvu)", c.item, c.event, g_variant_new_string(""), 0u));
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
  }
  EXPECT_EQ(recorded_.menu, (std::vector<std::string>{"quick", "open", "quit"}));
}

TEST_F(SniTrayTest, ActivationsReportClicksByButton) {
  FakeWatcher watcher;
  ASSERT_NO_FATAL_FAILURE(start_registered(watcher));
  // The three methods stand for the left, middle and right button, in that order, and each must
  // produce one click.
  for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
    GVariant* reply = call(watcher.bus(), service_, kSniItemPath, "org.kde.StatusNotifierItem",
                           method, g_variant_new("(ii)", 10, 10));
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
  }
  // Scroll has to be answered too, but adds no click: the count below stays at 3.
  GVariant* reply = call(watcher.bus(), service_, kSniItemPath, "org.kde.StatusNotifierItem",
                         "Scroll", g_variant_new("(is)", 1, "vertical"));
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);

  ASSERT_EQ(recorded_.clicks.size(), 3u);
  using Button = TrayIconEvent::Button;
  const Button buttons[] = {Button::Left, Button::Middle, Button::Right};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recorded_.clicks[i].kind, TrayIconEvent::Kind::Click);
    EXPECT_EQ(recorded_.clicks[i].button, buttons[i]);
  }
}

TEST_F(SniTrayTest, HostAvailabilityFollowsTheWatcherAndItsHosts) {
  FakeWatcher watcher;
  // The watcher object exists but owns no name yet, so to the tray there is no watcher.
  ASSERT_NO_FATAL_FAILURE(start_tray());
  // The tray looks for a watcher, finds none and says so.
  ASSERT_TRUE(pump_until([&] { return !recorded_.hosts.empty(); }));
  EXPECT_FALSE(tray_->host_available());
  EXPECT_EQ(recorded_.hosts, std::vector<bool>{false});

  watcher.appear();  // a panel starting after us
  ASSERT_TRUE(pump_until([&] { return tray_->host_available(); }));
  EXPECT_EQ(watcher.items().size(), 1u);

  // Here the watcher keeps its name and just its host goes, a separate reason for the tray to be
  // unavailable.
  watcher.set_host(false);
  ASSERT_TRUE(pump_until([&] { return !tray_->host_available(); }));
  watcher.set_host(true);
  ASSERT_TRUE(pump_until([&] { return tray_->host_available(); }));

  watcher.leave();
  ASSERT_TRUE(pump_until([&] { return !tray_->host_available(); }));
  watcher.appear();  // a restarted panel gets the item again
  ASSERT_TRUE(pump_until([&] { return tray_->host_available(); }));
  // The same watcher object kept the first registration, so the second one makes two.
  EXPECT_EQ(watcher.items().size(), 2u);
  // Each settled change once; nothing between a call and its answer.
  EXPECT_EQ(recorded_.hosts, (std::vector<bool>{false, true, false, true, false, true}));
}

TEST_F(SniTrayTest, AWatcherWithAHostAtStartIsReportedOnlyAsAvailable) {
  FakeWatcher watcher;
  ASSERT_NO_FATAL_FAILURE(start_registered(watcher));
  // Runs whatever is still queued, without blocking, so that a late or repeated report would show
  // up in the list before it is compared.
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(recorded_.hosts, std::vector<bool>{true});
}

// Without a connection, creation still succeeds and the tooltip can be set. The host report is
// waited for, so it may arrive from the main loop after creation has returned.
TEST(SniTrayWithoutBus, ExistsButHasNoHostAndSaysSo) {
  TrayConfig config;
  config.id = "quillet";
  std::vector<bool> hosts;
  config.on_host_change = [&](bool available) { hosts.push_back(available); };
  auto tray = create_sni_tray(nullptr, config);
  ASSERT_TRUE(tray.is_ok()) << tray.error();
  EXPECT_FALSE(tray.value()->host_available());
  EXPECT_TRUE(tray.value()->set_tooltip("x").is_ok());
  ASSERT_TRUE(pump_until([&] { return !hosts.empty(); }));
  EXPECT_EQ(hosts, std::vector<bool>{false});
}

TEST(SniPixmaps, IconsWhoseDataDoesNotMatchTheirSizeGiveNoPixmap) {
  // A 2x2 icon needs 2 * 2 * 4 = 16 bytes and gets 15. The other two have matching or plausible
  // data but no positive size, so a check of the byte count alone would not do.
  const Icon bad[] = {Icon{2, 2, Bytes(15)}, Icon{0, 0, {}}, Icon{-1, 4, Bytes(16)}};
  for (const Icon& icon : bad) {
    // The list comes back with a floating reference; sinking it makes the test the owner, so the
    // later unref frees it.
    GVariant* list = g_variant_ref_sink(sni_pixmaps(&icon));
    EXPECT_EQ(g_variant_n_children(list), 0u) << icon.width << "x" << icon.height;
    g_variant_unref(list);
  }
  // No icon at all gives an empty list as well, not null, so the property always has a value to
  // send.
  GVariant* none = g_variant_ref_sink(sni_pixmaps(nullptr));
  EXPECT_EQ(g_variant_n_children(none), 0u);
  g_variant_unref(none);
}

}  // namespace
}  // namespace quillett::platform::gtk
