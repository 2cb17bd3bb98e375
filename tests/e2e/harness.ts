/**
 * Browser test harness: Debian Chromium through playwright-core, pages served on
 * 127.0.0.1 by the global setup (the built app from page-dist/ at "/", test-only
 * pages from tests/e2e/pages/<name>/ at "/__pages/<name>/"), every HTML document
 * under the page's content-security policy.
 *
 *   const e2e = useBrowser();            // once per file or describe block
 *   it("…", async () => {
 *     const { page, errors } = await e2e.openApp({ initScript: stubDesktop });
 *     …
 *     expect(errors).toEqual([]);
 *   });
 *
 * Build the app first (`npm run build`); test pages need nothing: any folder of
 * tests/e2e/pages/ with a main.tsx (given the standard document) or an index.html of its own
 * is built once per run by the global setup.
 * Run: `npx vitest run --config vitest.e2e.config.ts [file or -t name]`.
 */
import { mkdir } from "node:fs/promises";
import { resolve } from "node:path";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, inject } from "vitest";

export type { Browser, BrowserContext, Page } from "playwright-core";

export const CHROMIUM_PATH = "/usr/bin/chromium";
export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const PAGES_PREFIX = "/__pages/";
const repo = resolve(import.meta.dirname, "../..");

/** Screenshots land here (git-ignored with the rest of build/). */
export const SCREENSHOT_DIR = resolve(repo, "build/screenshots");

type InitScript = Parameters<BrowserContext["addInitScript"]>[0];

export interface OpenOptions {
  /** Scripts run before any page script, in order (e.g. a stub `quilletDesktop`). */
  initScript?: InitScript | InitScript[];
  colorScheme?: "light" | "dark";
  reducedMotion?: "reduce" | "no-preference";
  viewport?: { width: number; height: number };
  /** Path and query below the page's own root, e.g. "?case=2". */
  path?: string;
  /** Runs on the new context before the page opens, e.g. to hold back a request. */
  prepare?: (context: BrowserContext) => Promise<unknown>;
}

export interface OpenedPage {
  context: BrowserContext;
  page: Page;
  /** Uncaught errors and console errors of the page, for a closing `expect(errors).toEqual([])`. */
  errors: string[];
}

export interface BrowserHandle {
  readonly browser: Browser;
  /** The built application (page-dist/). */
  openApp(options?: OpenOptions): Promise<OpenedPage>;
  /** A test-only page, tests/e2e/pages/<name>/. */
  openTestPage(name: string, options?: OpenOptions): Promise<OpenedPage>;
  /** Any URL of the test server, for tests that manage their own contexts. */
  url(path: string): string;
}

export function launchChromium(): Promise<Browser> {
  // launch() gives every browser a fresh temporary profile.
  return chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
}

export async function screenshotPath(name: string): Promise<string> {
  await mkdir(SCREENSHOT_DIR, { recursive: true });
  return resolve(SCREENSHOT_DIR, `${name}.png`);
}

/**
 * Registers hooks for the surrounding file or describe block: one Chromium for
 * the block, a fresh context per opened page, every context closed after each test.
 */
export function useBrowser(): BrowserHandle {
  let browser: Browser | undefined;
  const contexts: BrowserContext[] = [];
  const origin = inject("e2eOrigin");

  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterEach(async () => {
    await Promise.all(contexts.splice(0).map((context) => context.close()));
  });
  afterAll(async () => {
    await browser?.close();
  });

  const open = async (url: string, options: OpenOptions): Promise<OpenedPage> => {
    if (!browser) throw new Error("useBrowser(): the browser is only there inside tests");
    const context = await browser.newContext({
      colorScheme: options.colorScheme ?? "light",
      reducedMotion: options.reducedMotion ?? "no-preference",
      viewport: options.viewport ?? { width: 1024, height: 720 },
    });
    contexts.push(context);
    const scripts = options.initScript === undefined ? [] : [options.initScript].flat();
    for (const script of scripts) await context.addInitScript(script);
    await options.prepare?.(context);
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    await page.goto(url + (options.path ?? ""));
    return { context, page, errors };
  };

  return {
    get browser() {
      if (!browser) throw new Error("useBrowser(): the browser is only there inside tests");
      return browser;
    },
    openApp(options = {}) {
      if (!inject("e2eAppBuilt")) {
        throw new Error("page-dist/ is missing: run `npm run build` before the browser tests");
      }
      return open(`${origin}/`, options);
    },
    openTestPage(name, options = {}) {
      return open(`${origin}${PAGES_PREFIX}${encodeURIComponent(name)}/`, options);
    },
    url: (path) => `${origin}${path}`,
  };
}

/** Waits for two animation frames, so effects and one round of observers have run. */
export async function nextFrames(page: Page, count = 2): Promise<void> {
  await page.evaluate(
    (n) =>
      new Promise<void>((done) => {
        const step = (left: number) =>
          left === 0 ? done() : requestAnimationFrame(() => step(left - 1));
        step(n);
      }),
    count,
  );
}

/** Holds the page's requests for a script back until `release`; `asked` settles on the first. */
export function holdScript(file: RegExp) {
  let requested = () => {};
  const asked = new Promise<void>((resolve) => (requested = resolve));
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  const prepare = (context: BrowserContext) =>
    context.route(file, async (route) => {
      requested();
      await held;
      await route.continue();
    });
  return { prepare, asked, release: () => release() };
}
