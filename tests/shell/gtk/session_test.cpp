#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtk_test_support.h"
#include "platform/gtk/session_hooks.h"

namespace quillett::platform::gtk {
namespace {

using gtk_test::pump_until;

GDBusConnection* connect(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

std::string session_address() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  std::string out = address != nullptr ? address : "";
  g_free(address);
  return out;
}

// Waits until the bus has handled everything this connection sent before.
void round_trip(GDBusConnection* bus) {
  // The bus handles one connection's messages in order, so a reply to GetId proves that earlier
  // ones, such as match rules, were processed. It says nothing about other connections.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);
}

// A dbus-daemon of our own, standing in for the system bus.
class PrivateBus {
 public:
  PrivateBus() {
    const std::string config =
        std::string("--config-file=") + QUILLETT_FIXTURES + "/session/system-bus.conf";
    // --nofork keeps the daemon our direct child, so pid_ is the process to stop later.
    // --print-address writes the address to stdout, which is piped back to us.
    const char* argv[] = {"dbus-daemon", config.c_str(), "--print-address", "--nofork", nullptr};
    gint out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(
            nullptr, const_cast<char**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                     G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error)) {
      // A constructor cannot report failure by a return value; address_ stays empty, and the
      // fixture's SetUp stops the test on that.
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    FILE* stream = fdopen(out, "r");
    char line[512] = {};
    // Blocks until the daemon has printed its address, so no separate wait for its start is
    // needed. If it exits first, the read ends without data and address_ stays empty.
    if (std::fgets(line, sizeof line, stream) != nullptr) {
      address_ = line;
      while (!address_.empty() && (address_.back() == '\n')) address_.pop_back();
    }
    std::fclose(stream);
  }
  ~PrivateBus() {
    // pid_ is 0 after a failed spawn, and kill(0, ...) would hit the test's own process group.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      g_spawn_close_pid(pid_);
    }
  }
  const std::string& address() const { return address_; }

 private:
  GPid pid_ = 0;
  std::string address_;
};

// A service on its own connection: objects answered by a table of methods.
class StandIn {
 public:
  using Method = std::function<GVariant*(GVariant* params)>;  // nullptr → D-Bus error

  // Without a name the connection has only its unique bus name, which is how a test plays a sender
  // that is not the real service.
  explicit StandIn(const std::string& address, const char* name = nullptr)
      : bus_(connect(address)) {
    if (bus_ != nullptr && name != nullptr) {
      // For RequestName, flag 4 means do not queue: if the name is taken, the call returns another
      // code at once. Code 1 means this connection is now the primary owner. A failed call leaves
      // code at 0 and is reported as well.
      GVariant* reply = g_dbus_connection_call_sync(
          bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      guint32 code = 0;
      if (reply != nullptr) g_variant_get(reply, "(u)", &code);
      if (reply != nullptr) g_variant_unref(reply);
      EXPECT_EQ(code, 1u) << "cannot own " << name;
    }
  }
  ~StandIn() {
    // The registered contexts point at this object and its method tables, so the registrations
    // have to go before either is destroyed.
    for (guint id : registrations_) g_dbus_connection_unregister_object(bus_, id);
    if (bus_ != nullptr) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
  }

  // Registers one object under a path. Just the first interface in the XML is used, so an object
  // description holds one interface; call again for another path. Calls are dispatched in the main
  // context of the registering thread, so they are answered only while the test pumps the main
  // loop.
  void serve(const char* path, const char* xml, std::map<std::string, Method> methods) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    ASSERT_NE(node, nullptr);
    static const GDBusInterfaceVTable vtable = {&StandIn::on_method, nullptr, nullptr, {}};
    // The context keeps a plain pointer to the table while owned_tables_ owns it. When that vector
    // grows it moves the unique_ptrs, not the maps, so the pointer stays valid.
    auto* table = new std::map<std::string, Method>(std::move(methods));
    owned_tables_.emplace_back(table);
    registrations_.push_back(g_dbus_connection_register_object(
        bus_, path, node->interfaces[0], &vtable, new Context{this, table},
        [](gpointer p) { delete static_cast<Context*>(p); }, nullptr));
    g_dbus_node_info_unref(node);
  }

  void emit(const char* path, const char* iface, const char* signal, GVariant* params) {
    // The null destination makes it a broadcast that reaches whoever has a matching subscription.
    // The flush returns once the message has been written out.
    g_dbus_connection_emit_signal(bus_, nullptr, path, iface, signal, params, nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

  GDBusConnection* bus() const { return bus_; }
  // "Method params" for every call received, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  // Compares prefixes, so "GetSession" would also match a GetSessionByPID call; add the following
  // space to tell them apart.
  bool called(const std::string& prefix) const {
    for (const auto& c : calls_) {
      if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

 private:
  struct Context {
    StandIn* self;
    std::map<std::string, Method>* methods;
  };

  // Logs the call before answering, so refused calls count as received too. The text is the
  // method, a space and the printed tuple: GetSession with the id c7 is logged as "GetSession
  // ('c7',)", and a two-part answer as "EndSessionResponse (true, '')".
  static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* context = static_cast<Context*>(data);
    gchar* printed = g_variant_print(params, FALSE);
    context->self->calls_.push_back(std::string(method) + " " + printed);
    g_free(printed);
    auto found = context->methods->find(method);
    // A method missing from the table and a handler that returns null both end in the same D-Bus
    // error.
    GVariant* reply = found != context->methods->end() ? found->second(params) : nullptr;
    if (reply == nullptr) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "refused by the stand-in");
    } else {
      g_dbus_method_invocation_return_value(invocation, reply);
    }
  }

  GDBusConnection* bus_;
  std::vector<guint> registrations_;
  std::vector<std::unique_ptr<std::map<std::string, Method>>> owned_tables_;
  std::vector<std::string> calls_;
};

// GDBus checks incoming calls against this description before on_method sees them, so a method has
// to be declared here and also be in the table given to serve.
constexpr const char* kLogindXml = R"XML(
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSessionByPID">
      <arg type="u" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="GetSession">
      <arg type="s" direction="in"/><arg type="o" direction="out"/>
    </method>
  </interface>
</node>
)XML";

constexpr const char* kSessionManagerXml = R"XML(
<node>
  <interface name="org.gnome.SessionManager">
    <method name="RegisterClient">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="UnregisterClient"><arg type="o" direction="in"/></method>
  </interface>
</node>
)XML";

// Declares only the method that clients call. The signals need no entry, since
// g_dbus_connection_emit_signal does not consult the description.
constexpr const char* kClientXml = R"XML(
<node>
  <interface name="org.gnome.SessionManager.ClientPrivate">
    <method name="EndSessionResponse">
      <arg type="b" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>
)XML";

constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

class SessionHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(system_bus_.address().empty()) << "dbus-daemon did not start";
    // Has to be exported before the hooks start, or they would look for the machine's own system
    // bus. The session id is removed so that the desktop running the tests does not influence the
    // lookup.
    g_setenv("DBUS_SYSTEM_BUS_ADDRESS", system_bus_.address().c_str(), TRUE);
    g_unsetenv("XDG_SESSION_ID");
    // This is the process-wide shared connection; start_hooks relies on that when it uses a round
    // trip here to wait for the hooks' subscriptions.
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(session_, nullptr) << "needs a session bus (scripts/with-display)";
  }
  void TearDown() override {
    // The hooks' callback writes to events_, which is destroyed before hooks_ in member order, so
    // the hooks are ended here explicitly.
    hooks_.reset();
    g_unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    g_unsetenv("XDG_SESSION_ID");
    if (session_ != nullptr) g_object_unref(session_);
  }

  // A logind that knows our session by process, or only by session id.
  std::unique_ptr<StandIn> start_logind(bool knows_pid) {
    auto logind = std::make_unique<StandIn>(system_bus_.address(), "org.freedesktop.login1");
    logind->serve(kManagerPath, kLogindXml,
                  {{"GetSessionByPID",
                    [knows_pid](GVariant*) -> GVariant* {
                      // Null becomes a D-Bus error in on_method; the lookup by process then fails
                      // and the one by session id has to take over.
                      if (!knows_pid) return nullptr;
                      return g_variant_new("(o)", "/org/freedesktop/login1/session/_32");
                    }},
                   {"GetSession", [](GVariant* params) -> GVariant* {
                      const char* id = nullptr;
                      g_variant_get(params, "(&s)", &id);
                      // The id becomes the last part of the path: c7 gives
                      // /org/freedesktop/login1/session/c7.
                      std::string path = std::string("/org/freedesktop/login1/session/") + id;
                      return g_variant_new("(o)", path.c_str());
                    }}});
    return logind;
  }

  // A failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop the test itself.
  void start_hooks() {
    hooks_ = start_session_hooks([this](SessionEvent e) { events_.push_back(e); },
                                 "dev.quillett.desktop");
    ASSERT_NE(hooks_, nullptr);
    round_trip(session_);  // the hooks' session-bus subscriptions are in place
  }

  bool saw(SessionEvent event) const {
    for (SessionEvent e : events_) {
      if (e == event) return true;
    }
    return false;
  }

  // Shutdown as the last signal: everything sent before it has been delivered once it arrives.
  void fence(StandIn& logind) {
    logind.emit(kManagerPath, kManager, "PrepareForShutdown", g_variant_new("(b)", TRUE));
    ASSERT_TRUE(pump_until([&] { return saw(SessionEvent::Shutdown); }));
  }

  PrivateBus system_bus_;
  GDBusConnection* session_ = nullptr;
  std::unique_ptr<SessionHooks> hooks_;
  std::vector<SessionEvent> events_;
};

TEST_F(SessionHooksTest, SleepAndShutdownCountOnlyWhenTheyBegin) {
  auto logind = start_logind(true);
  ASSERT_NO_FATAL_FAILURE(start_hooks());
  // The lookup shows that the hooks have reached the private system bus; signals sent before that
  // could be lost.
  ASSERT_TRUE(pump_until([&] { return logind->called("GetSessionByPID"); }));

  // The argument is true when sleep or shutdown begins and false when it is over or called off. If
  // the false ones counted, Suspend and Shutdown would each be listed twice.
  logind->emit(kManagerPath, kManager, "PrepareForSleep", g_variant_new("(b)", FALSE));
  logind->emit(kManagerPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  logind->emit(kManagerPath, kManager, "PrepareForShutdown", g_variant_new("(b)", FALSE));
  ASSERT_NO_FATAL_FAILURE(fence(*logind));
  EXPECT_EQ(events_, (std::vector<SessionEvent>{SessionEvent::Suspend, SessionEvent::Shutdown}));
}

TEST_F(SessionHooksTest, OnlyOurOwnSessionsLockCounts) {
  struct Case {
    bool knows_pid;
    const char* session_id;
    const char* our_path;
  };
  const Case cases[] = {
      {true, nullptr, "/org/freedesktop/login1/session/_32"},
      // Started outside a session scope: found by XDG_SESSION_ID instead.
      {false, "c7", "/org/freedesktop/login1/session/c7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.our_path);
    events_.clear();
    if (c.session_id != nullptr) g_setenv("XDG_SESSION_ID", c.session_id, TRUE);
    auto logind = start_logind(c.knows_pid);
    ASSERT_NO_FATAL_FAILURE(start_hooks());
    // The trailing space keeps the refused GetSessionByPID call from passing for GetSession. In
    // the second case the wait is thus for the later lookup.
    const char* last_call = c.session_id != nullptr ? "GetSession " : "GetSessionByPID";
    ASSERT_TRUE(pump_until([&] { return logind->called(last_call); }));

    // Sent before our own Lock: if it counted, the list would hold two Lock events.
    logind->emit("/org/freedesktop/login1/session/other", "org.freedesktop.login1.Session", "Lock",
                 nullptr);
    logind->emit(c.our_path, "org.freedesktop.login1.Session", "Lock", nullptr);
    ASSERT_NO_FATAL_FAILURE(fence(*logind));
    EXPECT_EQ(events_, (std::vector<SessionEvent>{SessionEvent::Lock, SessionEvent::Shutdown}));
    // End the hooks while this round's logind is still alive; it goes at the end of the loop body
    // and frees the name for the next round.
    hooks_.reset();
    g_unsetenv("XDG_SESSION_ID");
  }
}

TEST_F(SessionHooksTest, SignalsFromAnyoneButLogindAreIgnored) {
  auto logind = start_logind(true);
  ASSERT_NO_FATAL_FAILURE(start_hooks());
  ASSERT_TRUE(pump_until([&] { return logind->called("GetSessionByPID"); }));

  StandIn impostor(system_bus_.address());
  // Path, interface and signal match the real ones; only the sender differs.
  impostor.emit(kManagerPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  impostor.emit("/org/freedesktop/login1/session/_32", "org.freedesktop.login1.Session", "Lock",
                nullptr);
  // Order is kept per sender only, so logind's fence alone would not prove that the impostor's
  // signals had already passed through the bus.
  round_trip(impostor.bus());  // the bus has routed (or dropped) both
  ASSERT_NO_FATAL_FAILURE(fence(*logind));
  EXPECT_EQ(events_, (std::vector<SessionEvent>{SessionEvent::Shutdown}));
}

TEST_F(SessionHooksTest, ScreenSaverActivationLocks) {
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
                        {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    StandIn saver(session_address(), c.name);
    ASSERT_NO_FATAL_FAILURE(start_hooks());
    // Both signals come from one sender, so once the Lock event is seen the false one has been
    // handled too, and a single entry shows that it was ignored.
    saver.emit(c.path, c.name, "ActiveChanged", g_variant_new("(b)", FALSE));
    saver.emit(c.path, c.name, "ActiveChanged", g_variant_new("(b)", TRUE));
    ASSERT_TRUE(pump_until([&] { return saw(SessionEvent::Lock); }));
    EXPECT_EQ(events_, (std::vector<SessionEvent>{SessionEvent::Lock}));
    hooks_.reset();
  }
}

TEST_F(SessionHooksTest, SessionEndIsAnsweredAtOnceAndReportedOncePerLogout) {
  const char* client = "/org/gnome/SessionManager/Client7";
  const char* iface = "org.gnome.SessionManager.ClientPrivate";
  StandIn manager(session_address(), "org.gnome.SessionManager");
  // Other clients on the bus (the accessibility bus launcher, say) register too.
  manager.serve("/org/gnome/SessionManager", kSessionManagerXml,
                {{"RegisterClient",
                  [client](GVariant* params) -> GVariant* {
                    const char* app_id = nullptr;
                    g_variant_get(params, "(&s&s)", &app_id, nullptr);
                    // Only our application id gets the client path used below; any other client
                    // that registers is kept off it.
                    return g_variant_new("(o)", g_str_equal(app_id, "dev.quillett.desktop")
                                                    ? client
                                                    : "/org/gnome/SessionManager/Other");
                  }},
                 {"UnregisterClient", [](GVariant*) { return g_variant_new("()"); }}});
  manager.serve(client, kClientXml,
                {{"EndSessionResponse", [](GVariant*) { return g_variant_new("()"); }}});
  ASSERT_NO_FATAL_FAILURE(start_hooks());
  ASSERT_TRUE(
      pump_until([&] { return manager.called("RegisterClient ('dev.quillett.desktop', '')"); }));

  auto responses = [&] {
    std::size_t n = 0;
    // Adds 1 for each exact match, so a refusal or an answer with a reason text would not be
    // counted.
    for (const auto& c : manager.calls()) n += c == "EndSessionResponse (true, '')";
    return n;
  };
  // The handler runs right after the answer goes out, so each answer is a fence.
  manager.emit(client, iface, "QueryEndSession", g_variant_new("(u)", 0u));
  ASSERT_TRUE(pump_until([&] { return responses() == 1; }));
  EXPECT_EQ(events_, (std::vector<SessionEvent>{SessionEvent::QueryEnd}));
  manager.emit(client, iface, "EndSession", g_variant_new("(u)", 0u));
  ASSERT_TRUE(pump_until([&] { return responses() == 2; }));
  // The EndSession that follows a query is answered again, but it belongs to the same logout and
  // adds no event.
  EXPECT_EQ(events_.size(), 1u);

  // A logout that was called off, then one without a query first.
  manager.emit(client, iface, "CancelEndSession", nullptr);
  // The cancel ends the first logout, so this EndSession starts a new one and is reported as
  // QueryEnd although no query came. That makes three answers and two events.
  manager.emit(client, iface, "EndSession", g_variant_new("(u)", 0u));
  ASSERT_TRUE(pump_until([&] { return responses() == 3; }));
  EXPECT_EQ(events_, (std::vector<SessionEvent>{SessionEvent::QueryEnd, SessionEvent::QueryEnd}));

  // Ending the hooks has to give the registration back, using the same client path that
  // RegisterClient returned.
  hooks_.reset();
  EXPECT_TRUE(
      pump_until([&] { return manager.called(std::string("UnregisterClient ('") + client); }));
}

TEST_F(SessionHooksTest, TerminationSignalsArriveWithoutAnyBus) {
  // Replaces the address from SetUp with a socket path that does not exist, so connecting to the
  // system bus fails and the hooks must still start.
  g_setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillett-test-bus", TRUE);
  ASSERT_NO_FATAL_FAILURE(start_hooks());
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    events_.clear();
    // The signal goes to the test process itself; without a handler its default action would end
    // the whole run. Three rounds on the same hooks also show that handling one signal leaves the
    // others working.
    kill(getpid(), signal_number);
    ASSERT_TRUE(pump_until([&] { return !events_.empty(); })) << signal_number;
    EXPECT_EQ(events_, (std::vector<SessionEvent>{SessionEvent::Terminate}));
  }
}

}  // namespace
}  // namespace quillett::platform::gtk
