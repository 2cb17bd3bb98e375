// Run: node bench/crypto/vault-save.mjs   (or bench/crypto/run; part of `make bench`)
//
// Encrypted vault save and open of 10,000 items with a cached key, measured
// side by side with a bare AES-GCM of the same bytes, plus the cost of one
// uncached PBKDF2 derivation. Loads the page's TypeScript through Vite, so
// the page is not built first. The same measurement runs in Node, whose engine
// lacks the built-in base64 and takes the script fallback, in headless
// Chromium, and in the application's own WebKitGTK page under the driver
// (that one needs the built binary and a display: bench/crypto/run gives one).
import { existsSync } from "node:fs";
import { createServer } from "node:http";
import { performance } from "node:perf_hooks";
import { chromium } from "playwright-core";
import { build } from "vite";
import { median, pageModules, ROOT } from "../support/measure.mjs";

// Hardware AES-GCM runs at gigabytes per second, so the JSON text, UTF-8 and
// base64 around it dominate a save; opening also normalises every item.
const SAVE_CEILING = 10;
const OPEN_CEILING = 30;
const CHROMIUM = "/usr/bin/chromium";
const MEASURE = "/bench/crypto/measure-save.mjs";

// One module graph: the benchmark and the page share the key cache.
const server = await pageModules();
const { measureSaveAndOpen, ITEMS } = await server.ssrLoadModule(MEASURE);
const { deriveKey } = await server.ssrLoadModule("/page/crypto/deriveKey.ts");
const { PBKDF2_ITERATIONS } = await server.ssrLoadModule("/page/crypto/params.ts");

async function inChromium() {
  const http = createServer((request, response) => {
    if (request.url === "/") {
      response.setHeader("content-type", "text/html");
      response.end(`<!doctype html><script type="module">
        import { measureSaveAndOpen } from "${MEASURE}";
        window.measured = measureSaveAndOpen();
      </script>`);
      return;
    }
    server.middlewares(request, response);
  });
  await new Promise((resolve) => http.listen(0, "127.0.0.1", resolve));
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking"],
  });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${http.address().port}/`);
    return await page.evaluate(async () => {
      while (window.measured === undefined) await new Promise((wake) => setTimeout(wake, 50));
      return window.measured;
    });
  } finally {
    await browser.close();
    http.close();
  }
}

/** The measurement as one classic script defining `__measureSave`, for the driver to run. */
async function measurementScript() {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    root: ROOT,
    build: {
      write: false,
      minify: false,
      target: "es2022",
      lib: { entry: ROOT + MEASURE, formats: ["iife"], name: "__measureSave" },
    },
  });
  const results = Array.isArray(output) ? output : [output];
  for (const result of results) {
    const chunk = result.output?.find((entry) => entry.type === "chunk");
    if (chunk) return chunk.code;
  }
  throw new Error("the measurement bundle has no chunk");
}

async function inWebKit() {
  // The benchmarks measure the build that make run starts.
  process.env.QUILLETT_BINARY ??= `${ROOT}/build/quillett`;
  const harness = await server.ssrLoadModule("/tests/app/harness.ts");
  if (!existsSync(harness.BINARY) || !process.env.DISPLAY) return undefined;
  const engine = await server.ssrLoadModule("/tests/app/support-engine.ts");
  const script = await measurementScript();
  const app = await engine.startEngineApp(await harness.makeHome());
  try {
    // Longer than the driver's script time-out: it runs on in the page and is polled.
    await app.session.execute(
      `${script}\n` +
        "window.__measured = null;" +
        "__measureSave.measureSaveAndOpen().then(" +
        "  (result) => { window.__measured = { result }; }," +
        "  (error) => { window.__measured = { error: String(error) }; });" +
        "return true;",
    );
    const measured = await app.session.waitFor(
      "the measurement",
      "return window.__measured;",
      300_000,
    );
    if (!measured.result) throw new Error(`measuring in WebKitGTK failed: ${measured.error}`);
    return measured.result;
  } finally {
    process.kill(app.pid, "SIGTERM");
    await app.exitCode(60_000).catch(() => undefined);
    await app.close();
  }
}

const lines = [];
/** Whether the save and the open are within their ceilings. */
function report(engine, measured) {
  const base64 = measured.builtInBase64 ? "built-in base64" : "script base64";
  const saveRatio = measured.save / measured.bareEncrypt;
  const openRatio = measured.open / measured.bareDecrypt;
  const mib = (measured.bytes / 1048576).toFixed(1);
  lines.push(
    `vault save (${engine}, ${base64}), ${ITEMS} items (${mib} MiB), cached key: ${measured.save.toFixed(1)} ms vs bare AES-GCM ${measured.bareEncrypt.toFixed(1)} ms = ${saveRatio.toFixed(2)}x (ceiling ${SAVE_CEILING}x)`,
    `vault open (${engine}, ${base64}), ${ITEMS} items, cached key: ${measured.open.toFixed(1)} ms vs bare AES-GCM ${measured.bareDecrypt.toFixed(1)} ms = ${openRatio.toFixed(2)}x (ceiling ${OPEN_CEILING}x)`,
  );
  return saveRatio <= SAVE_CEILING && openRatio <= OPEN_CEILING;
}

// The ceilings hold for the engine the application runs in; without it, for Node's.
const inNode = report("Node", await measureSaveAndOpen());
report("Chromium", await inChromium());
const webkit = await inWebKit();
let withinCeilings = inNode;
if (webkit) withinCeilings = report("WebKitGTK", webkit);
else lines.push("vault save (WebKitGTK): not measured, no built binary or no display");

const derivations = [];
for (let i = 0; i < 5; i += 1) {
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const start = performance.now();
  await deriveKey("benchmark-device-key", salt, PBKDF2_ITERATIONS);
  derivations.push(performance.now() - start);
}
lines.push(
  `uncached PBKDF2-SHA-256 at ${PBKDF2_ITERATIONS} iterations: ${median(derivations).toFixed(1)} ms, paid once per salt and secret in a page load`,
);
for (const line of lines) console.log(line);
await server.close();
process.exit(withinCeilings ? 0 : 1);
