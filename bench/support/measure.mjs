// What the Node benchmarks share: the repository root, the page's TypeScript loaded through
// Vite's SSR loader (nothing is built first), and side-by-side timing.
import { fileURLToPath } from "node:url";
import { createServer } from "vite";

export const ROOT = fileURLToPath(new URL("../..", import.meta.url)).replace(/\/$/, "");

/** One module graph for the whole run, so the benchmark and the page share module state. */
export function pageModules() {
  return createServer({
    root: ROOT,
    configFile: false,
    logLevel: "silent",
    server: { middlewareMode: true, hmr: false, watch: null },
    appType: "custom",
  });
}

// Pure timing, also loaded into the browser by benchmarks that run there.
export { elapsed, median, sideBySide } from "./timing.mjs";
