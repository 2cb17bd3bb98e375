/**
 * Helpers of the engine checks: a WebDriver session that can also find and
 * click elements, type and take screenshots (the lifecycle client only runs
 * scripts), the application started under it, a seeded vault, and real X
 * input on the window through xdotool.
 */
import { execFile } from "node:child_process";
import { promisify } from "node:util";

import { newDeviceKey } from "../../page/crypto/deviceKey";
import { parseEnvelope } from "../../page/crypto/envelope";
import { decryptVault, encryptVault } from "../../page/vault/vaultEnvelope";
import { buildVault } from "../../page/vault/document";
import { isCopiedKey } from "../../page/vault/snapshotKeys";
import type { VaultData, VaultItem } from "../../page/vault/types";
import { WAIT_MS } from "./deadlines";
import type { AppHome } from "./harness";
import { geometryOf, sleep, startRecorded, until } from "./support-app";
import { WebDriver } from "./webdriver";

const run = promisify(execFile);

/** The key under which W3C WebDriver passes element references. */
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export interface ElementRef {
  [ELEMENT_KEY]: string;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Finds the first enabled button named by text or label (arguments: name, container selector). */
const BUTTON_NAMED =
  "const [name, within] = arguments;" +
  "const root = document.querySelector(within);" +
  "return root && [...root.querySelectorAll('button')].find((b) =>" +
  "  !b.disabled && (b.textContent.trim() === name || b.getAttribute('aria-label') === name)) || null;";

/** One session of a WebKitWebDriver process, with the element commands these checks need. */
export class EngineSession {
  private constructor(
    readonly driver: WebDriver,
    private readonly id: string,
  ) {}

  /** Starts a driver and in it the WebKitGTK program `binary` (which gets --automation first). */
  static async open(
    env: NodeJS.ProcessEnv,
    binary: string,
    args: string[] = [],
  ): Promise<EngineSession> {
    const driver = await WebDriver.start(env);
    try {
      const sessionId = await driver.newSession({ binary, args: ["--automation", ...args] });
      return new EngineSession(driver, sessionId);
    } catch (error) {
      await driver.quit();
      throw error;
    }
  }

  private call<T>(method: string, suffix: string, body?: unknown): Promise<T> {
    return this.driver.request<T>(method, `/session/${this.id}${suffix}`, body);
  }

  /** Runs the body of a function in the page; its (awaited) return value comes back. */
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call<T>("POST", "/execute/sync", { script, args });
  }

  /** Polls `script` until it returns a truthy value. */
  waitFor<T>(what: string, script: string, timeoutMs = WAIT_MS, args: unknown[] = []): Promise<T> {
    return until(what, () => this.execute<T>(script, args), timeoutMs);
  }

  /** The element `script` returns (it runs in the page; null means not there yet), waited for. */
  async elementBy(what: string, script: string, args: unknown[] = []): Promise<ElementRef> {
    return this.waitFor<ElementRef>(what, script, WAIT_MS, args);
  }

  /** The first element matching `css`, waited for. */
  element(css: string): Promise<ElementRef> {
    return this.elementBy(css, "return document.querySelector(arguments[0]);", [css]);
  }

  /** The first button whose text or label is exactly `name`, waited for. */
  button(name: string, within = "body"): Promise<ElementRef> {
    return this.elementBy(`the button ${name}`, BUTTON_NAMED, [name, within]);
  }

  async click(element: ElementRef): Promise<void> {
    await this.call("POST", `/element/${element[ELEMENT_KEY]}/click`, {});
  }

  async type(element: ElementRef, text: string): Promise<void> {
    await this.call("POST", `/element/${element[ELEMENT_KEY]}/value`, { text });
  }

  async navigate(url: string): Promise<void> {
    await this.call("POST", "/url", { url });
  }

  async setWindowSize(width: number, height: number): Promise<void> {
    await this.call("POST", "/window/rect", { width, height });
  }

  /** The visible part of the web view as WebKit paints it (PNG). */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.call<string>("GET", "/screenshot"), "base64");
  }

  /** The element's box in CSS pixels of the viewport. */
  rect(css: string): Promise<Rect> {
    return this.waitFor<Rect>(
      `the box of ${css}`,
      "const el = document.querySelector(arguments[0]);" +
        "if (!el) return null;" +
        "const r = el.getBoundingClientRect();" +
        "return { x: r.x, y: r.y, width: r.width, height: r.height };",
      WAIT_MS,
      [css],
    );
  }

  /** Ends the session (the driver closes the program) and the driver. */
  close(): Promise<void> {
    return this.driver.quit();
  }
}

export interface EngineApp {
  session: EngineSession;
  pid: number;
  /** Resolves with the process's exit code once it has ended. */
  exitCode: (timeoutMs?: number) => Promise<number>;
  close: () => Promise<void>;
}

/**
 * Starts the binary under the driver (see startRecorded) and waits until the
 * page has opened the vault (or failed to).
 */
export async function startEngineApp(home: AppHome, args: string[] = []): Promise<EngineApp> {
  const { attached: session, ...run } = await startRecorded(home, async (wrapper) => {
    const session = await EngineSession.open(home.env, wrapper, args);
    try {
      await pageOpened(session);
    } catch (error) {
      await session.close();
      throw error;
    }
    return session;
  });
  return { ...run, session, close: () => session.close() };
}

/** What the page shows once its start-up ends: "full", "mini" or the start-up error's text. */
export function pageOpened(session: EngineSession): Promise<string> {
  return session.waitFor<string>(
    "the vault opened or refused",
    "const shell = document.querySelector('.app-shell');" +
      "if (shell) return shell.classList.contains('mini') ? 'mini' : 'full';" +
      "const error = document.querySelector('.start-error');" +
      "return error ? 'error: ' + error.textContent : null;",
  );
}

/**
 * Sets local-storage records (null removes one) and writes the shell's mirror of every copied
 * record, as a confirmed save does: the next start holds local storage to the mirror, so a
 * record set in local storage alone would not outlive a reload.
 */
export async function storeRecords(
  session: EngineSession,
  records: Record<string, string | null>,
): Promise<void> {
  const keys = await session.execute<string[]>(
    "const [records] = arguments;" +
      "for (const [key, value] of Object.entries(records)) {" +
      "  if (value === null) localStorage.removeItem(key); else localStorage.setItem(key, value);" +
      "}" +
      "return Object.keys(localStorage);",
    [records],
  );
  const copied = keys.filter(isCopiedKey);
  await session.execute(
    "const [copied] = arguments;" +
      "const records = Object.fromEntries(copied.map((key) => [key, localStorage.getItem(key)]));" +
      "const seq = Number(localStorage.getItem('quillet.mirror-seq.v1') || 0) + 1;" +
      "const file = { format: 'quillet-storage-mirror', version: 1, seq, savedAt: Date.now(), records };" +
      "return window.quilletDesktop.mirrorSave(new TextEncoder().encode(JSON.stringify(file)))" +
      "  .then(() => { localStorage.setItem('quillet.mirror-seq.v1', String(seq)); return true; });",
    [copied],
  );
}

/**
 * Presses the element `script` returns (null: not there yet), once a pointer at its centre
 * would reach it (a driver's click reaches an element that something covers or clips).
 */
export async function pressElement(
  session: EngineSession,
  what: string,
  script: string,
  args: unknown[] = [],
): Promise<void> {
  const element = await session.elementBy(what, script, args);
  await session.waitFor(
    `${what} on top at its centre`,
    "const element = arguments[0];" +
      "element.scrollIntoView({ block: 'nearest' });" +
      "const box = element.getBoundingClientRect();" +
      "const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);" +
      "return !!hit && element.contains(hit);",
    WAIT_MS,
    [element],
  );
  await session.click(element);
}

/** Presses the first enabled button whose text or label is exactly `name` inside `within`. */
export function pressButton(session: EngineSession, name: string, within = "body"): Promise<void> {
  return pressElement(session, `the button ${name}`, BUTTON_NAMED, [name, within]);
}

/** Reloads the page and waits until it has opened the vault (or failed to). */
export async function reloadPage(session: EngineSession): Promise<string> {
  await session.execute("window.__reloading = true; location.reload(); return true;");
  await session.waitFor("the reloaded document", "return window.__reloading !== true;");
  return pageOpened(session);
}

/**
 * Replaces the stored vault with `items` under a fresh device key stored in
 * its plain form (the page wraps it on the next read) and reloads the page.
 * Resolves with the device key text.
 */
export async function seedVault(session: EngineSession, items: VaultItem[]): Promise<string> {
  const deviceKey = newDeviceKey();
  const envelope = await encryptVault(buildVault(items, undefined, 1), deviceKey);
  await storeRecords(session, {
    "quillet.device-key.v1": deviceKey,
    "quillet.vault.v1": JSON.stringify(envelope),
  });
  await reloadPage(session);
  return deviceKey;
}

/** The vault document the page has stored, opened with `deviceKey`. */
export async function storedVault(session: EngineSession, deviceKey: string): Promise<VaultData> {
  const text = await session.execute<string>("return localStorage.getItem('quillet.vault.v1');");
  return decryptVault(parseEnvelope(text), deviceKey);
}

/**
 * Waits until no animation of the page is running (entrances, sorts). Each look
 * waits at most a second, since paused ones (the idle window) never finish.
 */
/**
 * Each item of the menu labelled `label`, by its text, with whether a pointer at its centre
 * reaches it (a driver's click reaches an item that something covers or clips). Waits for the
 * menu.
 */
export function menuItemsReached(
  session: EngineSession,
  label: string,
): Promise<[string, boolean][]> {
  return session.waitFor(
    `the menu ${label}`,
    "const menu = [...document.querySelectorAll('[role=menu]')]" +
      "  .find((m) => m.getAttribute('aria-label') === arguments[0]);" +
      "return menu && [...menu.querySelectorAll('[role=menuitem]')].map((item) => {" +
      "  const box = item.getBoundingClientRect();" +
      "  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);" +
      "  return [item.textContent.trim(), !!hit && item.contains(hit)];" +
      "});",
    WAIT_MS,
    [label],
  );
}

export async function animationsSettled(session: EngineSession): Promise<void> {
  await session.waitFor(
    "the animations to end",
    "const running = () => document.getAnimations().filter((a) => a.playState === 'running');" +
      "return Promise.race([" +
      "  Promise.all(running().map((a) => a.finished.catch(() => null)))," +
      "  new Promise((r) => setTimeout(r, 1000))," +
      "]).then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))))" +
      ".then(() => running().length === 0);",
  );
}

// --- real input on the X display ------------------------------------------------

export interface Point {
  x: number;
  y: number;
}

async function xdotool(...args: string[]): Promise<void> {
  await run("xdotool", args);
}

/**
 * Where the web view's (0, 0) lies on the screen: the pointer is put inside
 * the window and the page reports the client position it saw.
 */
export async function viewportOrigin(session: EngineSession, window: string): Promise<Point> {
  const geometry = await geometryOf(window);
  await session.execute(
    "window.__lastPointer = null;" +
      "window.addEventListener('pointermove', (e) => {" +
      "  window.__lastPointer = { screen: [e.screenX, e.screenY], client: [e.clientX, e.clientY] };" +
      "}, { once: false });" +
      "return true;",
  );
  const probe = { x: geometry.x + 40, y: geometry.y + 40 };
  // Two positions, so the page sees a move even when the pointer already sat on the first.
  await xdotool("mousemove", "--sync", String(probe.x + 1), String(probe.y + 1));
  await xdotool("mousemove", "--sync", String(probe.x), String(probe.y));
  const seen = await session.waitFor<{ client: [number, number] }>(
    "the pointer inside the page",
    "const p = window.__lastPointer; return p && p.client[0] > 0 ? p : null;",
  );
  return { x: probe.x - seen.client[0], y: probe.y - seen.client[1] };
}

/** Where a point of the viewport lies on the screen, in whole pixels for xdotool. */
const onScreen = (origin: Point, p: Point) => [
  String(Math.round(origin.x + p.x)),
  String(Math.round(origin.y + p.y)),
];

/** Clicks the left button of the X server's own pointer at `at` (viewport coordinates). */
export async function pointerClick(origin: Point, at: Point): Promise<void> {
  await xdotool("mousemove", "--sync", ...onScreen(origin, at));
  await sleep(50);
  await xdotool("click", "1");
}

/**
 * Presses the left button at `from` (viewport coordinates), moves through
 * `path` in small steps and releases at its last point: the X server's own
 * pointer, so GTK and WebKit see what a user's mouse makes.
 */
export async function pointerDrag(origin: Point, from: Point, path: Point[]): Promise<void> {
  const at = (p: Point) => onScreen(origin, p);
  await xdotool("mousemove", "--sync", ...at(from));
  await sleep(50);
  await xdotool("mousedown", "1");
  let current = from;
  for (const target of path) {
    const steps = 8;
    for (let i = 1; i <= steps; i++) {
      const p = {
        x: current.x + ((target.x - current.x) * i) / steps,
        y: current.y + ((target.y - current.y) * i) / steps,
      };
      await xdotool("mousemove", "--sync", ...at(p));
      await sleep(16);
    }
    current = target;
  }
  await sleep(50);
  await xdotool("mouseup", "1");
}

export const centreOf = (rect: Rect): Point => ({
  x: rect.x + rect.width / 2,
  y: rect.y + rect.height / 2,
});

/**
 * Presses the element with the X server's pointer at its centre, once it is on top there (a
 * driver's click reaches an element that something covers or clips).
 */
export async function pointerPress(
  session: EngineSession,
  window: string,
  element: ElementRef,
): Promise<void> {
  const box = await session.waitFor<Rect>(
    "the element on top at its centre",
    "const element = arguments[0];" +
      "element.scrollIntoView({ block: 'nearest' });" +
      "const r = element.getBoundingClientRect();" +
      "const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);" +
      "return hit && element.contains(hit) ? { x: r.x, y: r.y, width: r.width, height: r.height } : null;",
    WAIT_MS,
    [element],
  );
  const origin = await viewportOrigin(session, window);
  const centre = centreOf(box);
  await xdotool(
    "mousemove",
    "--sync",
    String(Math.round(origin.x + centre.x)),
    String(Math.round(origin.y + centre.y)),
  );
  await sleep(50);
  await xdotool("click", "1");
}
