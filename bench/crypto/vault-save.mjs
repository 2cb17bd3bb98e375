// Run: node bench/crypto/vault-save.mjs   (or bench/crypto/run; part of `make bench`)
//
// Encrypted vault save and open of 10,000 items with a cached key, measured
// side by side with a bare AES-GCM of the same bytes, plus the cost of one
// uncached PBKDF2 derivation. Loads the page's TypeScript through Vite, so
// nothing is built first. The save runs twice: in Node, whose engine lacks
// the built-in base64 and takes the script fallback, and in headless Chromium,
// which has it as WebKit does.
import { createServer } from "node:http";
import { performance } from "node:perf_hooks";
import { chromium } from "playwright-core";
import { median, pageModules } from "../support/measure.mjs";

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

const lines = [];
let withinCeilings = true;
function report(engine, measured) {
  const base64 = measured.builtInBase64 ? "built-in base64" : "script base64";
  const saveRatio = measured.save / measured.bareEncrypt;
  const openRatio = measured.open / measured.bareDecrypt;
  const mib = (measured.bytes / 1048576).toFixed(1);
  lines.push(
    `vault save (${engine}, ${base64}), ${ITEMS} items (${mib} MiB), cached key: ${measured.save.toFixed(1)} ms vs bare AES-GCM ${measured.bareEncrypt.toFixed(1)} ms = ${saveRatio.toFixed(2)}x (ceiling ${SAVE_CEILING}x)`,
    `vault open (${engine}, ${base64}), ${ITEMS} items, cached key: ${measured.open.toFixed(1)} ms vs bare AES-GCM ${measured.bareDecrypt.toFixed(1)} ms = ${openRatio.toFixed(2)}x (ceiling ${OPEN_CEILING}x)`,
  );
  withinCeilings &&= saveRatio <= SAVE_CEILING && openRatio <= OPEN_CEILING;
}

report("Node", await measureSaveAndOpen());
report("Chromium", await inChromium());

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
