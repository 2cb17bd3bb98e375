// A test program on the real GTK backend: one hidden window whose page runs a
// probe of the asset and IPC schemes and reports its findings through the
// "report" command; the program prints them as one JSON line and exits.
//   scheme_host csp   the policy header with listed and unlisted inline scripts
//   scheme_host ipc   IPC round trips and a 16 MiB raw body against asset fetches
#include <glib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_app.h"
#include "support/test_assets.h"

namespace {

using namespace quillett::platform;

using quillett::test_support::TestAssets;

// Builds the source expression that a policy uses to admit one inline script: the SHA-256 of its
// text in base64, within single quotes. The browser hashes the exact text between the tags, so a
// single added space or line break gives another hash.
std::string csp_hash(const std::string& script) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()),
                    static_cast<gssize>(script.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  // The length goes in as the size of the buffer and comes back as the number of bytes written,
  // which is what the encoder is then given.
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  // The base64 text belongs to GLib's allocator; it is copied into the string here so that it can
  // be freed before the return.
  std::string hash = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return hash;
}

constexpr char kListed[] = "window.listedRan = true;";
constexpr char kUnlisted[] = "window.unlistedRan = true;";
// Must stay byte for byte the same as the second text that the probe below injects, as the hash is
// taken from this copy and checked against that one.
constexpr char kInjectedListed[] = "window.injectedListedRan = true;";

// Adds inline scripts at run time, then reports what ran and the header.
constexpr char kCspProbe[] = R"JS(
const violations = [];
document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
addEventListener("load", async () => {
  for (const text of ["window.injectedRan = true;", "window.injectedListedRan = true;"]) {
    const script = document.createElement("script");
    script.textContent = text;
    document.head.appendChild(script);
  }
  await new Promise((resolve) => setTimeout(resolve, 300));
  const response = await fetch("/index.html");
  await __quilletShell.invoke("report", {
    listedRan: window.listedRan === true,
    unlistedRan: window.unlistedRan === true,
    injectedRan: window.injectedRan === true,
    injectedListedRan: window.injectedListedRan === true,
    violations: violations.length,
    policy: response.headers.get("content-security-policy"),
  });
});
)JS";

// Times small calls and 16 MiB bodies over both schemes and reports medians, so that one slow run
// does not shift a result. The body is filled in steps of 65536 bytes because getRandomValues
// refuses more per call. A length other than the expected one throws, so the report is never sent.
constexpr char kIpcProbe[] = R"JS(
const shell = globalThis.__quilletShell;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
async function timed(runs, fn) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await fn();
    times.push(performance.now() - start);
  }
  return median(times);
}
addEventListener("load", async () => {
  const size = 16 * 1024 * 1024;
  const body = new Uint8Array(size);
  for (let i = 0; i < size; i += 65536) crypto.getRandomValues(body.subarray(i, i + 65536));
  const check = (n) => { if (n !== size) throw new Error("short: " + n); };
  // Warm both paths before timing.
  await shell.invoke("ping");
  await fetch("/tiny.txt").then((r) => r.text());
  const result = {
    // Per call, over batches of 100 (the clock is too coarse for one).
    pingMs: (await timed(5, async () => { for (let i = 0; i < 100; i++) await shell.invoke("ping"); })) / 100,
    tinyFetchMs: (await timed(5, async () => {
      for (let i = 0; i < 100; i++) await fetch("/tiny.txt").then((r) => r.text());
    })) / 100,
    uploadMs: await timed(7, async () => check(await shell.invoke("sink", body))),
    echoMs: await timed(7, async () => check((await shell.invoke("echo_raw", body)).byteLength)),
    downloadMs: await timed(7, async () =>
      check((await fetch("/big.bin").then((r) => r.arrayBuffer())).byteLength)),
  };
  await shell.invoke("report", result);
});
)JS";

// The fixed seed gives the same bytes on each run. They are written four at a time, so a size that
// is not a multiple of 4 would end in zero bytes; the 16 MiB asked for below divides evenly.
std::string random_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  GRand* rand = g_rand_new_with_seed(7);
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    guint32 value = g_rand_int(rand);
    bytes.replace(i, 4, reinterpret_cast<const char*>(&value), 4);
  }
  g_rand_free(rand);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "csp" && mode != "ipc") {
    std::fprintf(stderr, "usage: %s csp|ipc\n", argv[0]);
    return 2;
  }
  // The configuration keeps a pointer to the assets, so they must outlive the application; being
  // static, they are destroyed only after main has returned.
  static TestAssets assets;
  AppConfig config;
  config.display_name = "Scheme host";
  config.identifier = "dev.quillett.schemehost";
  config.origin = "quillet://localhost";
  // 'self' admits /probe.js but no inline script; those need a hash listed for their document.
  config.csp = "default-src 'self'; script-src 'self'; connect-src 'self' ipc:";
  config.assets = &assets;
  if (mode == "csp") {
    assets.add("/index.html", std::string("<!doctype html><html><head><title>CSP</title><script>") +
                                  kListed + "</script><script>" + kUnlisted +
                                  "</script><script src=\"/probe.js\"></script></head>"
                                  "<body></body></html>");
    assets.add("/probe.js", kCspProbe);
    // Only two of the four inline scripts are listed, one in the markup and one added at run time,
    // so the report can show both outcomes for each way in.
    config.document_script_hashes.push_back(
        {"/index.html", {csp_hash(kListed), csp_hash(kInjectedListed)}});
  } else {
    assets.add("/index.html",
               "<!doctype html><html><head><title>IPC</title>"
               "<script src=\"/probe.js\"></script></head><body></body></html>");
    assets.add("/probe.js", kIpcProbe);
    assets.add("/tiny.txt", "pong");
    // The size has to match the one in the probe, whose download check fails on any other length.
    assets.add("/big.bin", random_bytes(16 * 1024 * 1024));
  }

  // Counts as failed until the report arrives. Being static, it can be changed by the handler
  // without a capture.
  static int exit_code = 1;
  AppBuilder builder;
  // Returning true says that the command was taken; a name not listed here is left unhandled.
  builder.command_handler = [](App& app, IncomingCommand& command) {
    if (command.name == "ping") {
      command.responder.respond(Reply::of_json("pong"));
    } else if (command.name == "sink") {
      // Answers with the size alone, so the timing covers the upload without a large body coming
      // back, and the page can still check that all of it arrived.
      command.responder.respond(Reply::of_json(command.body.bytes.size()));
    } else if (command.name == "echo_raw") {
      // The bytes are moved into the reply, which spares a 16 MiB copy within the timed round
      // trip.
      command.responder.respond(Reply::of_bytes(std::move(command.body.bytes)));
    } else if (command.name == "report") {
      std::printf("%s\n", command.body.json.dump().c_str());
      // Flushed at once, so a test that reads through a pipe has the line before the program
      // starts to exit.
      std::fflush(stdout);
      command.responder.respond(Reply::of_null());
      exit_code = 0;
      app.request_exit(0);
    } else {
      return false;
    }
    return true;
  };
  builder.setup = [](App& app) -> Status {
    WindowConfig window;
    window.label = "main";
    window.url = "quillet://localhost/index.html";
    window.title = "Scheme host";
    window.inner_size = {400, 300};
    auto created = app.create_window(window);
    return created ? Status::ok() : Status::failure(created.error());
  };
  auto built = quillett::platform::gtk::build_app(std::move(builder), std::move(config), {argv[0]});
  if (!built) {
    std::fprintf(stderr, "scheme_host: %s\n", built.error().c_str());
    return 1;
  }
  std::unique_ptr<App> app = std::move(built).value();
  // A page that never reports ends the run as a failure.
  g_timeout_add_seconds(
      120,
      [](gpointer data) -> gboolean {
        // The raw pointer holds for as long as the loop runs, since the owning pointer in main is
        // released only after run_app has returned.
        static_cast<App*>(data)->request_exit(1);
        return G_SOURCE_REMOVE;
      },
      app.get());
  int code = quillett::platform::gtk::run_app(*app, [](App&, const RunEvent&) {});
  // A zero from the loop is not enough: if it ends before the report, exit_code is still 1. A code
  // other than zero is passed on as it is.
  return code == 0 ? exit_code : code;
}
