/*
 * Builds one real application for the whole suite, drives it through scripts run in its page and
 * through direct window calls, and checks the answers, the clipboard, the opened links and the run
 * loop. An invoke in the page travels over the IPC scheme to test_commands, and run_js turns the
 * main context until the script's promise settles. The tests share the application, its window
 * main and the global backend, and nothing is reset between them. The test that runs the loop to
 * its end has to stay last, because no window is left after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include <glib/gstdio.h>
#include <memory>
#include <string>
#include <thread>

#include "gtk_test_support.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_window.h"
#include "platform/ipc_router.h"
#include "support/test_assets.h"

namespace quillett::platform::gtk {
namespace {

using gtk_test::pump_until;
using gtk_test::run_js;
using nlohmann::json;

// The inline script is there to be blocked: the policy in test_config does not allow inline code,
// so inlineRan must stay undefined while /app.js from the app's own origin runs.
constexpr char kDocument[] =
    "<!doctype html><html><head><title>Test</title><script src=\"/app.js\"></script>"
    "<script>window.inlineRan = true;</script></head><body>test</body></html>";
// page_ready polls this flag, so a window counts as loaded only after an external script has been
// served and has run.
constexpr char kScript[] = "window.appLoaded = true;";
constexpr char kProbeDocument[] =
    "<!doctype html><html><head><script src=\"/probe.js\"></script></head></html>";
// Reports either ending of the fetch to the embedding page: "status N" if a response could be
// read, "failed" if the fetch was rejected. The JSON content type makes a cross-origin POST need a
// preflight first.
constexpr char kProbeScript[] =
    "fetch('ipc://localhost/echo', {method: 'POST', body: '{}',"
    "  headers: {'Content-Type': 'application/json'}})"
    "  .then((r) => parent.postMessage('status ' + r.status, '*'),"
    "        () => parent.postMessage('failed', '*'));";

// Members are destroyed in reverse order, so app would go before the asset table whose address its
// configuration was given.
struct Backend {
  test_support::TestAssets assets;
  std::unique_ptr<App> app;
  // Goes up for each command that reaches test_commands, also for one it declines. The test with
  // the foreign frame compares the value before and after.
  std::atomic<int> commands_seen{0};
  std::atomic<int> task_thread_replies{0};
};

// Has to be set before the application is built, because test_commands and the fixture's helpers
// reach the shared state through it.
Backend* backend = nullptr;

// Keeps only the address of the table, so the caller must keep the table alive for as long as the
// configuration is in use.
AppConfig test_config(const AssetTable* assets) {
  AppConfig config;
  config.display_name = "Quillett";
  config.version.major = 1;
  config.version.minor = 67;
  config.identifier = "dev.quillett.gtktest";
  config.origin = "quillet://localhost";
  // quillet: lets a sandboxed frame (an opaque origin, which 'self' never matches) run its script.
  config.csp = "default-src 'self'; script-src 'self' quillet:; connect-src 'self' ipc:";
  config.assets = assets;
  Capability capability;
  capability.identifier = "main-capability";
  // Only main is named, so the second window that a later test creates has no capability listing
  // it.
  capability.windows = {"main"};
  // Each pair is the plugin and the operation of a "plugin:app|version" style command. Clipboard
  // read_text is left out and window title is put in, so the tests can tell a refused operation
  // from one that is granted but does not exist.
  capability.grants = {{"event", "listen"},         {"event", "unlisten"},
                       {"app", "version"},          {"window", "title"},
                       {"clipboard", "write_text"}, {"clipboard", "write_image"},
                       {"opener", "open_url"}};
  // The scheme file: is absent, and the link test expects such an address to be refused.
  capability.opener_schemes = {"http:", "https:", "mailto:", "tel:"};
  config.capabilities.push_back(capability);
  return config;
}

// The program side: a few commands that show what the IPC path carries.
bool test_commands(App& app, IncomingCommand& command) {
  backend->commands_seen++;
  if (command.name == "echo") {
    // Sends the parsed body back, so the page can compare what survived the trip. An invoke
    // without arguments comes back as an empty object.
    command.responder.respond(Reply::of_json(command.body.json));
    return true;
  }
  if (command.name == "raw") {
    // Reversed body, then the header's value.
    Bytes out(command.body.bytes.rbegin(), command.body.bytes.rend());
    // A missing header gives an empty string and adds nothing, where at() alone would throw. Body
    // 1, 2, 3 with the header AB gives 3, 2, 1, 65, 66.
    std::string name =
        command.headers.count("x-test-name") ? command.headers.at("x-test-name") : "";
    out.insert(out.end(), name.begin(), name.end());
    command.responder.respond(Reply::of_bytes(out));
    return true;
  }
  if (command.name == "fail") {
    command.responder.respond(Reply::of_error("bad thing"));
    return true;
  }
  if (command.name == "later") {
    // Answered from a worker thread.
    auto shared = std::make_shared<IncomingCommand>(std::move(command));
    // The task may run after this function has returned, so it holds the moved command through the
    // shared pointer and must not capture the command reference.
    app.spawn([shared] { shared->responder.respond(Reply::of_json("from a worker")); });
    return true;
  }
  // Returning false leaves the command unanswered here, and the page's invoke is then rejected
  // with the router's not-found text.
  return false;
}

// The user's default handler for web and mail addresses: a script that
// appends each address it is given to opened.txt.
std::string opened_file;

// Sets up a private desktop in three files: the script, a desktop entry that runs it, and a list
// making that entry the default for http, https and mailto. The folders must match the
// XDG_DATA_HOME and XDG_CONFIG_HOME that SetUpTestSuite sets, or the user's real browser and mail
// program would be found instead.
void install_test_opener(const std::string& home) {
  opened_file = home + "/opened.txt";
  std::string script = home + "/opener.sh";
  // The script appends, one address to a line, because every opened link starts it anew and the
  // earlier addresses must survive.
  g_file_set_contents(script.c_str(),
                      ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_file + "'\n").c_str(), -1,
                      nullptr);
  // The entry executes the script directly, and g_file_set_contents creates files without the
  // execute bit.
  g_chmod(script.c_str(), 0700);
  g_mkdir_with_parents((home + "/data/applications").c_str(), 0700);
  g_mkdir_with_parents((home + "/config").c_str(), 0700);
  // %u hands over a single address per start, which is the $1 the script reads.
  std::string entry =
      "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" + script +
      " %u\nNoDisplay=true\n"
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n";
  g_file_set_contents((home + "/data/applications/quillett-test-opener.desktop").c_str(),
                      entry.c_str(), -1, nullptr);
  std::string defaults =
      "[Default Applications]\nx-scheme-handler/http=quillett-test-opener.desktop\n"
      "x-scheme-handler/https=quillett-test-opener.desktop\n"
      "x-scheme-handler/mailto=quillett-test-opener.desktop\n";
  g_file_set_contents((home + "/config/mimeapps.list").c_str(), defaults.c_str(), -1, nullptr);
}

// Gives an empty string while the file does not exist, so a test can poll it before the handler
// has run for the first time.
std::string opened_addresses() {
  gchar* text = nullptr;
  if (!g_file_get_contents(opened_file.c_str(), &text, nullptr, nullptr)) return "";
  std::string result = text;
  g_free(text);
  return result;
}

class GtkBackendTest : public ::testing::Test {
 protected:
  // The environment comes first: GLib looks up the user's data and configuration folders once and
  // keeps the answer, so a change after the application is built could go unnoticed.
  static void SetUpTestSuite() {
    std::string home = gtk_test::make_private_dir("quillett-gtk-test");
    // No accessibility bus: its launcher would register with the session
    // manager stand-ins of other tests on the same private bus.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/quillett-test-a11y", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    install_test_opener(home);
    backend = new Backend();
    backend->assets.add("/index.html", kDocument);
    backend->assets.add("/app.js", kScript);
    backend->assets.add("/probe.html", kProbeDocument);
    backend->assets.add("/probe.js", kProbeScript);

    AppBuilder builder;
    builder.clipboard = true;
    builder.opener = true;
    builder.command_handler = test_commands;
    // Small limits, so the tests show the cut without large bodies.
    builder.body_limit = [](std::string_view name) -> std::size_t {
      // The limits are in bytes: 8 for raw, 64 for echo, 1024 for the rest. The body tests send
      // sizes on both sides of the first two.
      return name == "raw" ? 8 : name == "echo" ? 64 : 1024;
    };
    builder.setup = [](App& app) -> Status {
      WindowConfig config;
      config.label = "main";
      config.url = "quillet://localhost/index.html";
      config.title = "Quillett";
      // Records whether the shell object exists at the moment this script runs: "object" means the
      // core script came first, "undefined" would mean the order was wrong.
      config.init_script = "window.initScriptRan = typeof globalThis.__quilletShell;";
      config.inner_size = {680, 620};
      config.min_inner_size = LogicalSize{680, 620};
      auto window = app.create_window(config);
      // A window that could not be created becomes the failure of the whole setup, with its error
      // text kept.
      return window ? Status::ok() : Status::failure(window.error());
    };
    auto built = build_app(std::move(builder), test_config(&backend->assets), {"quillett-test"});
    ASSERT_TRUE(built) << built.error();
    backend->app = std::move(built).value();
    // The page loads only while the main context is turned, and nothing else turns it here.
    // Waiting once in the setup lets the tests use the page straight away.
    ASSERT_TRUE(pump_until([] { return page_ready(view()); }, std::chrono::seconds(30)))
        << "the test document never loaded";
  }

  // Looks the window up on each call, so no pointer is kept across a test that destroys windows.
  // An unknown label gives nullptr.
  static WebKitWebView* view(const char* label = "main") {
    auto* window = dynamic_cast<GtkWebWindow*>(backend->app->window(label));
    return window ? window->web_view() : nullptr;
  }

  // A timeout or a script error comes back from run_js as an object with an error member, which is
  // unequal to true and so counts as not ready. The short limit lets a surrounding poll try again
  // when a call is lost, for instance while the document is being replaced.
  static bool page_ready(WebKitWebView* web_view) {
    return run_js(web_view,
                  "return document.readyState === 'complete' && window.appLoaded === true;",
                  std::chrono::seconds(2)) == json(true);
  }

  static App& app() { return *backend->app; }
};

TEST_F(GtkBackendTest, ServesTheDocumentUnderItsPolicyWithTheScriptsInjectedFirst) {
  EXPECT_EQ(run_js(view(), "return document.title;"), "Test");
  EXPECT_EQ(run_js(view(), "return location.origin;"), "quillet://localhost");
  // The policy header came with the document: the unhashed inline script did not run.
  EXPECT_EQ(run_js(view(), "return window.inlineRan === undefined;"), json(true));
  // The init script ran after the core script, before the page.
  EXPECT_EQ(run_js(view(), "return window.initScriptRan;"), "object");
}

TEST_F(GtkBackendTest, InvokeCarriesJsonRawBodiesHeadersAndErrors) {
  // The text mixes a letter that takes two bytes in UTF-8 with a bar, the character that separates
  // plugin and operation in command names; both must come back unchanged.
  EXPECT_EQ(run_js(view(), "return await __quilletShell.invoke('echo', {a: 1, s: 'ü|x'});"),
            json({{"a", 1}, {"s", "ü|x"}}));
  EXPECT_EQ(run_js(view(), "return await __quilletShell.invoke('echo');"), json::object());
  EXPECT_EQ(run_js(view(),
                   "const r = await __quilletShell.invoke('raw', new Uint8Array([1, 2, 3]),"
                   "  {headers: {'x-test-name': 'AB'}});"
                   "return [r instanceof ArrayBuffer, Array.from(new Uint8Array(r))];"),
            json::parse(R"([true, [3, 2, 1, 65, 66]])"));
  EXPECT_EQ(run_js(view(),
                   "try { await __quilletShell.invoke('fail'); return 'resolved'; }"
                   "catch (e) { return e; }"),
            "bad thing");
  EXPECT_EQ(run_js(view(),
                   "try { await __quilletShell.invoke('no_such_command'); return 'resolved'; }"
                   "catch (e) { return e; }"),
            IpcRouter::not_found_text("no_such_command"));
  EXPECT_EQ(run_js(view(), "return await __quilletShell.invoke('later');"), "from a worker");
  // Only POST carries a command; a preflight is answered for our origin (a
  // cross-origin answer without our CORS header would reject the fetch).
  EXPECT_EQ(run_js(view(),
                   "const r = await fetch('ipc://localhost/echo', {method: 'OPTIONS',"
                   "  headers: {'Access-Control-Request-Headers': 'x-test-name'}});"
                   "return r.status;"),
            204);
  EXPECT_EQ(run_js(view(), "return (await fetch('ipc://localhost/echo')).status;"), 405);
}

// The helper patch saves a property's own descriptor, puts a fake in its place and records an undo
// step; an inherited property has no own descriptor, so undoing deletes the fake. The finally
// block undoes them in reverse order, because later tests use the same page. Views must send only
// their own range: subarray(1, 3) of 1, 2, 3, 4 is 2, 3 and returns as 3, 2, and the DataView at
// offset 2 is 3, 4 and returns as 4, 3. The plain object with a byteLength must still travel as
// JSON.
TEST_F(GtkBackendTest, TypeTestsSpoofedByThePageStillSendOnlyCopiedBytes) {
  // Page script makes everything look like bytes and nothing like a Blob or a
  // FormData, and replaces the Blob reader: the page API decides by the
  // objects' real kinds and sends bytes it copied itself.
  EXPECT_EQ(
      run_js(view(),
             "const undo = [];"
             "const patch = (target, key, value) => {"
             "  const before = Object.getOwnPropertyDescriptor(target, key);"
             "  Object.defineProperty(target, key, {configurable: true, writable: true, value});"
             "  undo.push(() => before ? Object.defineProperty(target, key, before)"
             "                         : delete target[key]);"
             "};"
             "patch(ArrayBuffer, 'isView', () => true);"
             "patch(ArrayBuffer, Symbol.hasInstance, () => true);"
             "patch(Blob, Symbol.hasInstance, () => false);"
             "patch(FormData, Symbol.hasInstance, () => false);"
             "patch(Blob.prototype, 'arrayBuffer', async () => 'no bytes');"
             "const bytes = (r) => Array.from(new Uint8Array(r));"
             "const shell = __quilletShell;"
             "try {"
             "  const form = new FormData(); form.append('a', new Blob(['x']));"
             "  return ["
             "    bytes(await shell.invoke('raw', new Blob([new Uint8Array([1, 2])]))),"
             "    bytes(await shell.invoke('raw', new File([new Uint8Array([5, 6])], 'a.bin'))),"
             "    await shell.invoke('raw', form).then(() => 'sent', (e) => e.message),"
             "    bytes(await shell.invoke('raw', new Uint8Array([1, 2, 3, 4]).subarray(1, 3))),"
             "    bytes(await shell.invoke('raw', new DataView(new Uint8Array([1, 2, 3, 4]).buffer,"
             "                                                  2, 2))),"
             "    await shell.invoke('echo', {byteLength: 2}),"
             "  ];"
             "} finally { while (undo.length) undo.pop()(); }"),
      json::parse(R"([[2, 1], [6, 5], "a FormData cannot be sent to the shell", [3, 2], [4, 3],
                      {"byteLength": 2}])"));
}

TEST_F(GtkBackendTest, BodiesAreReadOnlyToTheirCommandsLimitPlusOne) {
  // Raw bodies reach the command cut to limit + 1 bytes, so it answers its own size error.
  EXPECT_EQ(
      run_js(view(),
             "const r = await __quilletShell.invoke('raw', new Uint8Array([1,2,3,4,5,6,7,8]));"
             "return new Uint8Array(r).length;"),
      8);
  // Of 100000 bytes sent against a limit of 8, 9 arrive. The one extra byte is how a command can
  // tell a body that is too long from one that just fits.
  EXPECT_EQ(run_js(view(),
                   "const r = await __quilletShell.invoke('raw', new Uint8Array(100000).fill(7));"
                   "return new Uint8Array(r).length;"),
            9);
  // A JSON body past the limit is refused as such, not as unreadable.
  EXPECT_EQ(run_js(view(), "return await __quilletShell.invoke('echo', {s: 'x'.repeat(40)});"),
            json({{"s", std::string(40, 'x')}}));
  // The JSON around the value takes 8 characters, so 40 letters make 48 bytes, within echo's 64,
  // and 80 letters make 88, beyond it.
  EXPECT_EQ(run_js(view(),
                   "try { await __quilletShell.invoke('echo', {s: 'x'.repeat(80)});"
                   " return 'resolved'; } catch (e) { return e; }"),
            "request body too large");
}

TEST_F(GtkBackendTest, PluginOperationsFollowThePermissionTable) {
  // The version is put together from the 1 and the 67 in test_config; the last part is not set
  // there.
  EXPECT_EQ(run_js(view(), "return await __quilletShell.invoke('plugin:app|version');"), "1.67.0");
  // Not granted.
  EXPECT_EQ(run_js(view(),
                   "try { await __quilletShell.invoke('plugin:clipboard|read_text');"
                   " return 'resolved'; } catch (e) { return e; }"),
            IpcRouter::refused_text("plugin:clipboard|read_text"));
  // Granted, but the shell has no such operation.
  EXPECT_EQ(run_js(view(),
                   "try { await __quilletShell.invoke('plugin:window|title'); return 'resolved'; }"
                   "catch (e) { return e; }"),
            IpcRouter::not_found_text("plugin:window|title"));
}

TEST_F(GtkBackendTest, RequestsFromAnotherOriginNeverReachTheCommands) {
  // The frame's failed fetch alone would not prove much, since a browser also hides the answer of
  // a cross-origin request that was carried out. The unchanged count shows that no command ran.
  int before = backend->commands_seen;
  // A sandboxed frame has an opaque origin; it calls the IPC scheme directly
  // and reports the outcome to our page.
  json result = run_js(view(),
                       "const frame = document.createElement('iframe');"
                       "frame.sandbox = 'allow-scripts';"
                       "const outcome = new Promise((resolve) => {"
                       "  window.addEventListener('message', (e) => resolve(e.data), {once: true});"
                       "});"
                       "frame.src = '/probe.html';"
                       "document.body.append(frame);"
                       "const value = await outcome;"
                       "frame.remove();"
                       "return value;");
  EXPECT_EQ(result, "failed");
  EXPECT_EQ(backend->commands_seen, before);
}

TEST_F(GtkBackendTest, ATopFrameSentToABlankPageGetsItsDocumentBack) {
  // The jump is put off with a timer so that this script can still return its answer before its
  // document goes away.
  run_js(view(),
         "window.beforeBlank = true;"
         "setTimeout(() => { location.href = 'about:blank'; }, 0); return true;");
  // The old document also satisfies the first three conditions until the jump happens. Only the
  // missing beforeBlank marker, which belonged to the old page's window object, proves that a new
  // document was loaded.
  EXPECT_TRUE(pump_until(
      [] {
        return run_js(view(),
                      "return location.href === 'quillet://localhost/index.html' &&"
                      " document.readyState === 'complete' && window.appLoaded === true &&"
                      " window.beforeBlank === undefined;",
                      std::chrono::seconds(2)) == json(true);
      },
      std::chrono::seconds(20)));
}

TEST_F(GtkBackendTest, EmittedEventsReachPageAndShellListeners) {
  // Atomic because the event is emitted from another thread and the listener may be called there.
  std::atomic<int> shell_heard{0};
  app().listen("test:ping", [&](const json& payload) {
    if (payload == json({{"n", 1}})) shell_heard++;
  });
  // The script awaits listen, so the page is subscribed before anything is emitted; an earlier
  // event could be missed.
  ASSERT_EQ(run_js(view(),
                   "window.heard = [];"
                   "window.stopPing = await __quilletShell.listen('test:ping',"
                   "  e => window.heard.push([e.event, e.payload]));"
                   "return true;"),
            json(true));
  // The join blocks the main thread, which then turns no loop, so emit must return without waiting
  // for the main thread.
  std::thread([] { backend->app->emit("test:ping", {{"n", 1}}); }).join();
  app().emit("test:other", "ignored");
  // Delivery to the page needs the main loop, so the count is polled rather than read once. The
  // comparison below then shows that the other event did not come through.
  ASSERT_TRUE(pump_until([] { return run_js(view(), "return window.heard.length;") == json(1); }));
  EXPECT_EQ(run_js(view(), "return window.heard;"), json::parse(R"([["test:ping", {"n": 1}]])"));
  EXPECT_EQ(shell_heard, 1);
  // After unlisten the page handler hears nothing more.
  run_js(view(), "window.stopPing(); return true;");
  app().emit("test:ping", "again");
  // That something does not happen cannot be waited for, so the loop runs for a fixed time in
  // which a stray event could still arrive.
  gtk_test::pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(run_js(view(), "return window.heard.length;"), json(1));
}

TEST_F(GtkBackendTest, WindowCallsFromAnotherThreadRunOnTheMainThread) {
  Window* window = app().window("main");
  ASSERT_NE(window, nullptr);
  std::atomic<bool> finished{false};
  // Both results start as failures, so a call that never ran cannot pass for a correct answer.
  Result<bool> visible_after_show = Result<bool>::failure("not run");
  Result<bool> visible_after_hide = Result<bool>::failure("not run");
  // The worker needs this thread to keep turning the loop, since its calls are carried out here.
  // Joining before finished is set would leave each thread waiting for the other.
  std::thread worker([&] {
    (void)window->show();
    visible_after_show = window->is_visible();
    (void)window->hide();
    visible_after_hide = window->is_visible();
    finished = true;
  });
  ASSERT_TRUE(pump_until([&] { return finished.load(); }));
  worker.join();
  // Each check has two halves: the call must have succeeded, and its answer must be the expected
  // one.
  EXPECT_TRUE(visible_after_show && visible_after_show.value());
  EXPECT_TRUE(visible_after_hide && !visible_after_hide.value());
  EXPECT_EQ(app().window("nope"), nullptr);
}

TEST_F(GtkBackendTest, HiddenWindowAnswersItsLastMappedPlacement) {
  Window* window = app().window("main");
  ASSERT_TRUE(window->set_position({200, 150}));
  ASSERT_TRUE(window->show());
  // The window is mapped and placed through events from the display server, so the loop has to run
  // for a while before the position can be trusted.
  gtk_test::pump_for(std::chrono::milliseconds(500));
  auto shown = window->outer_position();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->x, 200);
  EXPECT_EQ(shown->y, 150);
  ASSERT_TRUE(window->hide());
  gtk_test::pump_for(std::chrono::milliseconds(200));
  auto hidden = window->outer_position();
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->x, shown->x);
  EXPECT_EQ(hidden->y, shown->y);
  auto size = window->inner_size();
  ASSERT_TRUE(size);
  // The configured minimum is 680 by 620, so the test asks for at least that and leaves room for a
  // larger window.
  EXPECT_GE(size->width, 680);
  EXPECT_GE(size->height, 620);
  EXPECT_FALSE(window->monitors().empty());
}

TEST_F(GtkBackendTest, NavigationAwayFromTheAppOriginIsRefused) {
  // The script waits in the page for half a second. Had the navigation gone ahead, the script
  // would have been lost with its document and the result would not be this address.
  EXPECT_EQ(run_js(view(),
                   "location.href = 'http://127.0.0.1:9/elsewhere';"
                   "await new Promise(r => setTimeout(r, 500));"
                   "return location.href;"),
            "quillet://localhost/index.html");
}

TEST_F(GtkBackendTest, ClipboardWritesReachTheSystemClipboard) {
  // The test reads through GTK itself, because the page has no permission to read the clipboard.
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // A null result shows that the invoke resolved without a value; a rejection would come back as
  // an object with an error.
  ASSERT_EQ(run_js(view(),
                   "return await __quilletShell.invoke('plugin:clipboard|write_text',"
                   " {text: 'héllo wörld'});"),
            json(nullptr));
  g_autofree char* text = gtk_clipboard_wait_for_text(clipboard);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "héllo wörld");

  // The sides differ, 3 by 2, so swapped dimensions would show. The fill is red at half opacity,
  // which gives the picture a real alpha channel.
  GdkPixbuf* source = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  gdk_pixbuf_fill(source, 0xff000080);
  gchar* png = nullptr;
  gsize png_size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(source, &png, &png_size, "png", nullptr, nullptr));
  g_object_unref(source);
  g_autofree char* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png), png_size);
  g_free(png);
  // The picture goes into the script's source as base64, whose alphabet has no quote that could
  // end the literal; atob and charCodeAt turn it back into the same bytes.
  ASSERT_EQ(run_js(view(), std::string("const bytes = Uint8Array.from(atob('") + encoded +
                               "'), c => c.charCodeAt(0));"
                               "return await __quilletShell.invoke("
                               "'plugin:clipboard|write_image', bytes);"),
            json(nullptr));
  GdkPixbuf* image = gtk_clipboard_wait_for_image(clipboard);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(image), 3);
  EXPECT_EQ(gdk_pixbuf_get_height(image), 2);
  g_object_unref(image);
  EXPECT_TRUE(gtk_clipboard_wait_is_target_available(clipboard,
                                                     gdk_atom_intern_static_string("image/png")));

  // Three bytes cannot be a PNG file. Only the start of the message is compared, which leaves its
  // details free.
  json refused = run_js(view(),
                        "try { await __quilletShell.invoke('plugin:clipboard|write_image',"
                        " new Uint8Array([1, 2, 3])); return 'resolved'; }"
                        "catch (e) { return e; }");
  ASSERT_TRUE(refused.is_string());
  EXPECT_TRUE(refused.get<std::string>().starts_with("invalid PNG image")) << refused;
}

TEST_F(GtkBackendTest, LinksForANewWindowOpenWithTheDefaultHandler) {
  // Covers three ways to ask for a new window: a link with target _blank, a click with Ctrl held,
  // and window.open. The returned address shows that the page itself stayed where it was.
  ASSERT_EQ(run_js(view(),
                   "const link = document.createElement('a');"
                   "link.href = 'https://example.com/new-tab'; link.target = '_blank';"
                   "link.textContent = 'x'; document.body.append(link); link.click();"
                   "const plain = document.createElement('a');"
                   "plain.href = 'https://example.com/ctrl-click'; document.body.append(plain);"
                   "plain.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true,"
                   "  ctrlKey: true}));"
                   "window.open('mailto:someone@example.com');"
                   "return location.href;"),
            "quillet://localhost/index.html");
  // Every address is recorded by a separate process, so they may arrive in any order, and the poll
  // waits until all three are there.
  ASSERT_TRUE(pump_until(
      [] {
        std::string opened = opened_addresses();
        return opened.find("new-tab") != std::string::npos &&
               opened.find("ctrl-click") != std::string::npos &&
               opened.find("mailto:") != std::string::npos;
      },
      std::chrono::seconds(10)))
      << opened_addresses();
  // Other schemes are refused before any handler runs.
  json refused = run_js(view(),
                        "try { await __quilletShell.invoke('plugin:opener|open_url',"
                        " {url: 'file:///etc/passwd'}); return 'resolved'; }"
                        "catch (e) { return e; }");
  // A refusal is a string, whereas a run_js timeout would be an object, so the two cannot be
  // confused.
  EXPECT_TRUE(refused.is_string() && refused.get<std::string>() != "resolved") << refused;
  // A handler would be a process of its own and need time to write, so the file is read only after
  // a pause.
  gtk_test::pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(opened_addresses().find("file:"), std::string::npos);
}

// Not an assertion: the answer decides how the page may wait for a paint
// before the window is shown.
TEST_F(GtkBackendTest, ReportsWhetherAnimationFramesRunInANeverMappedWindow) {
  WindowConfig config;
  config.label = "never-mapped";
  config.url = "quillet://localhost/index.html";
  auto window = app().create_window(config);
  ASSERT_TRUE(window);
  ASSERT_TRUE(
      pump_until([] { return page_ready(view("never-mapped")); }, std::chrono::seconds(20)));
  // The second request is made inside the first callback, so its callback comes a frame later.
  // Whichever of the two resolve calls comes first decides the answer, and the 2 seconds lie well
  // within run_js's own limit of 10.
  json answer = run_js(view("never-mapped"),
                       "return await new Promise(resolve => {"
                       "  requestAnimationFrame(() => requestAnimationFrame(() => resolve('ran')));"
                       "  setTimeout(() => resolve('not run within 2 s'), 2000);"
                       "});");
  std::printf("requestAnimationFrame in a never-mapped window: %s\n", answer.dump().c_str());
  // Removes the extra window at once, so that it does not last into the next test.
  dynamic_cast<GtkWebWindow*>(*window)->destroy_now();
}

// Last: running the loop to its end tears the backend down.
TEST_F(GtkBackendTest, ExitRequestsPassThroughTheRunEventHandler) {
  std::vector<std::string> seen;
  // Counts the exit requests seen, so that only the first is held back.
  int held = 0;
  auto handler = [&](App& running, const RunEvent& event) {
    switch (event.kind) {
      case RunEvent::Kind::Ready:
        seen.push_back("ready");
        // The request comes from another thread, so it reaches the loop from outside the handler.
        // The thread is detached because nothing here waits for it.
        std::thread([&running] { running.request_exit(3); }).detach();
        break;
      case RunEvent::Kind::ExitRequested:
        seen.push_back("exit requested " + std::to_string(event.exit_code));
        if (held++ == 0) {
          *event.prevent_exit = true;
          // Asks again from inside the handler, because the request just prevented will not end
          // the loop. By then held is 1, so the second request goes through.
          running.request_exit(3);
        }
        break;
      case RunEvent::Kind::Exit:
        seen.push_back("exit");
        break;
    }
  };
  EXPECT_EQ(run_app(app(), handler), 3);
  // The prevented request leaves no exit entry of its own: the two requests are followed by a
  // single exit, and the code 3 reaches run_app's caller.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"ready", "exit requested 3", "exit requested 3", "exit"}));
  EXPECT_EQ(app().window("main"), nullptr) << "the web views are gone after the loop";
}

}  // namespace
}  // namespace quillett::platform::gtk
