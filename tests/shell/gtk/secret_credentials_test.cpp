/*
 * Runs the credential store against a real gnome-keyring-daemon whose home, data and runtime
 * folders point into a private directory. Suite setup spawns and unlocks the daemon, leaving its
 * pid in daemon_ or a text in skip_reason_. Each test is skipped on that text, and otherwise waits
 * until the daemon owns the Secret Service name before it touches the store. One test calls the
 * store directly; the other goes through the AI commands, with a fake app that hands out the
 * keyring store and an HTTP client that records requests instead of sending them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gio/gio.h>
#include <glib.h>

#include "ai/ai_commands.h"
#include "gtk_test_support.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/temp_dir.h"
#include "platform/gtk/gtk_services.h"

namespace quillett::platform::gtk {
namespace {

// A Secret Service of our own on the test's private session bus.
class SecretCredentialsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string home = gtk_test::make_private_dir("quillett-keyring");
    std::string runtime = home + "/run";
    g_mkdir_with_parents(runtime.c_str(), 0700);
    // g_get_environ returns a copy, so the overrides reach only the daemon and the test process
    // keeps its own environment. g_environ_setenv may reallocate the list, hence the reassignment
    // each time.
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "HOME", home.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
    const gchar* argv[] = {"gnome-keyring-daemon", "--foreground", "--unlock",
                           "--components=secrets", nullptr};
    gint input = -1;
    GError* error = nullptr;
    // DO_NOT_REAP_CHILD keeps the pid valid until TearDownTestSuite waits for it. Only stdin is
    // piped, because the password goes in that way.
    if (!g_spawn_async_with_pipes(
            nullptr, const_cast<gchar**>(argv), env,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                     G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD),
            nullptr, nullptr, &daemon_, &input, nullptr, nullptr, &error)) {
      g_strfreev(env);
      skip_reason_ = error ? error->message : "cannot start gnome-keyring-daemon";
      if (error) g_error_free(error);
      return;
    }
    g_strfreev(env);
    // The login password on stdin unlocks (and first creates) the login keyring.
    const bool unlocked = ::write(input, "test", 4) == 4;
    ::close(input);
    // The password carries no newline; closing the pipe marks its end. daemon_ is already set on
    // this path, so the teardown still stops the process although the tests are skipped.
    if (!unlocked) skip_reason_ = "cannot give gnome-keyring-daemon its password";
  }

  static void TearDownTestSuite() {
    // After a failed spawn daemon_ is still 0, and kill(0, ...) would signal the test's own
    // process group.
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
      g_spawn_close_pid(daemon_);
    }
  }

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
  }

  // Pid of the owner of the Secret Service name, 0 while nobody owns it.
  // Asking the bus (not the service) never starts a service by activation.
  static guint32 secret_service_owner() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A missing bus, a failed call and a name without an owner all give 0, so the caller simply
    // tries again.
    if (!bus) return 0;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return 0;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid;
  }

  // libsecret must not be called before our daemon holds the name: the call
  // would start the desktop's own keyring by activation, which then waits
  // for an unlock prompt nobody answers.
  static bool wait_for_our_daemon() {
    // Sleeps at most 100 times 100 ms, about ten seconds, plus the time the bus calls take.
    for (int attempt = 0; attempt < 100; ++attempt) {
      guint32 owner = secret_service_owner();
      if (owner == static_cast<guint32>(daemon_)) return true;
      // Another process holding the name is final: waiting longer would not put our daemon behind
      // it.
      if (owner != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  static inline GPid daemon_ = 0;
  static inline std::string skip_reason_;
};

TEST_F(SecretCredentialsTest, WritesReadsOverwritesAndRemovesOneSecretPerServiceAndUser) {
  ASSERT_TRUE(wait_for_our_daemon()) << "the test keyring did not take the Secret Service name";
  SecretServiceCredentials store;
  ASSERT_TRUE(store.write("dev.quillett.test", "ai-key", "sk-first"));
  // A second user under the same service; it has to survive the overwrite and the removal of
  // ai-key below.
  ASSERT_TRUE(store.write("dev.quillett.test", "other-user", "unrelated"));

  auto read = store.read("dev.quillett.test", "ai-key");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), "sk-first");

  // Same service and user as before, so this replaces the value. The non-ASCII letter checks that
  // UTF-8 comes back unchanged.
  ASSERT_TRUE(store.write("dev.quillett.test", "ai-key", "sk-second ünicode"));
  EXPECT_EQ(store.read("dev.quillett.test", "ai-key").value(), "sk-second ünicode");

  ASSERT_TRUE(store.remove("dev.quillett.test", "ai-key"));
  auto gone = store.read("dev.quillett.test", "ai-key");
  EXPECT_FALSE(gone);
  EXPECT_EQ(gone.error(), "no such credential");
  EXPECT_EQ(store.read("dev.quillett.test", "other-user").value(), "unrelated");
  // Removing what is not there is not an error.
  EXPECT_TRUE(store.remove("dev.quillett.test", "ai-key"));
}

// The fake application with the real credential store.
class KeyringApp : public fake::FakeApp {
 public:
  Credentials& credentials() override { return keyring_; }

 private:
  SecretServiceCredentials keyring_;
};

// An HTTP client that only records what it was asked to send.
struct RecordingHttp : net::HttpClient {
  // Keeps a reference, so the requests outlive the client and several clients can feed one list.
  explicit RecordingHttp(std::vector<net::HttpRequest>& sent) : sent(sent) {}
  net::HttpResult send(const net::HttpRequest& request) override {
    sent.push_back(request);
    return net::HttpResponse{200, {}, "ok"};
  }
  std::vector<net::HttpRequest>& sent;
};

TEST_F(SecretCredentialsTest, AiKeyLivesInTheKeyringFromSaveToClear) {
  ASSERT_TRUE(wait_for_our_daemon()) << "the test keyring did not take the Secret Service name";
  fake::TempDir dir;
  KeyringApp app;
  app.set_data_dir(dir.path());
  std::vector<net::HttpRequest> sent;
  app.states().manage(std::make_shared<ai::AiState>(
      [&sent](const net::HttpClientOptions&) { return std::make_unique<RecordingHttp>(sent); }));

  // The blanks around the key must be gone when it is read back, and the /v1 path must not show up
  // in the reported origin.
  auto saved = ai::ai_save(app, {"https://api.example.com/v1", " sk-keyring "});
  ASSERT_EQ(saved.kind, Reply::Kind::Json) << saved.error;
  EXPECT_EQ(ai::ai_status(app).json,
            (nlohmann::json{{"hasKey", true}, {"origin", "https://api.example.com"}}));
  // Read through a new store object, so the value cannot come from the one the app holds.
  EXPECT_EQ(SecretServiceCredentials().read("dev.quillett.desktop", "ai-key").value(),
            "sk-keyring");

  auto reply = ai::ai_request(app, {"https://api.example.com/v1/models", "GET", std::nullopt});
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.error;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].headers.back().value, "Bearer sk-keyring");

  EXPECT_EQ(ai::ai_clear(app).json, (nlohmann::json{{"hasKey", false}, {"origin", ""}}));
  // Clearing has to delete the keyring entry as well, not just change the reported status; the
  // request after it then fails for want of a key.
  EXPECT_FALSE(SecretServiceCredentials().read("dev.quillett.desktop", "ai-key"));
  EXPECT_EQ(ai::ai_request(app, {"https://api.example.com/v1/models", "GET", std::nullopt}).error,
            ai::kTextNoSavedKey);
}

}  // namespace
}  // namespace quillett::platform::gtk
