/**
 * Helpers of the lifecycle tests: a run of the binary under the driver whose
 * exit code is recorded, the X11 view of its window (xdotool, xprop,
 * xwininfo) and probes in the page for the shell's events.
 */
import { execFile } from "node:child_process";
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";

import { WAIT_MS } from "./deadlines";
import { BINARY, type AppHome } from "./harness";
import { WebDriver } from "./webdriver";

const run = promisify(execFile);
export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `check` until it returns a truthy value; the last failure or value is reported. */
export async function until<T>(
  what: string,
  check: () => Promise<T | null | undefined | false>,
  timeoutMs = WAIT_MS,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  while (Date.now() < deadline) {
    try {
      last = await check();
      if (last) return last as T;
    } catch (error) {
      last = error;
    }
    await sleep(100);
  }
  // An Error serializes to "{}": its message is what tells the cause.
  const told = last instanceof Error ? last.message : (JSON.stringify(last) ?? String(last));
  throw new Error(`timed out waiting for ${what}: last ${told}`);
}

/** Process ids of the quillett processes running with this HOME. */
export async function instancesOf(home: AppHome): Promise<number[]> {
  let stdout: string;
  try {
    ({ stdout } = await run("pgrep", ["-x", "quillett"]));
  } catch {
    return [];
  }
  const found: number[] = [];
  for (const pid of stdout.split("\n").filter(Boolean).map(Number)) {
    try {
      const environ = await readFile(`/proc/${pid}/environ`, "utf8");
      if (environ.split("\0").includes(`HOME=${home.root}`)) found.push(pid);
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

export function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** Ends what is left of the runs with this HOME (the processes these tests started). */
export async function endInstances(home: AppHome): Promise<void> {
  for (const pid of await instancesOf(home)) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}

let runs = 0;

/** A run of the binary whose exit code is recorded, attached to as `S` (a driver or a session). */
export interface RecordedRun<S> {
  attached: S;
  pid: number;
  /** Resolves with the process's exit code once it has ended. */
  exitCode: (timeoutMs?: number) => Promise<number>;
}

/**
 * Starts the binary under the driver through a small wrapper that records
 * its exit code (the driver, not the test, is the wrapper's parent). `attach`
 * starts the driver's session on the wrapper and waits for the page; what it
 * gives back is closed if it throws.
 */
export async function startRecorded<S>(
  home: AppHome,
  attach: (wrapper: string) => Promise<S>,
): Promise<RecordedRun<S>> {
  const before = new Set(await instancesOf(home));
  const n = ++runs;
  const wrapper = join(home.root, `run-${n}.sh`);
  const codeFile = join(home.root, `exit-code-${n}`);
  await writeFile(wrapper, `#!/bin/sh\n'${BINARY}' "$@"\necho $? > '${codeFile}'\n`, {
    mode: 0o755,
  });
  const attached = await attach(wrapper);
  const pid = await until("the application's process", async () => {
    const fresh = (await instancesOf(home)).filter((p) => !before.has(p));
    return fresh.length === 1 ? fresh[0] : null;
  });
  return {
    attached,
    pid,
    exitCode: async (timeoutMs = WAIT_MS) =>
      Number(
        await until(
          "the exit code",
          async () => (await readFile(codeFile, "utf8").catch(() => "")).trim(),
          timeoutMs,
        ),
      ),
  };
}

export interface AppRun {
  driver: WebDriver;
  pid: number;
  /** Resolves with the process's exit code once it has ended. */
  exitCode: (timeoutMs?: number) => Promise<number>;
  /** Ends the driver (and with it the session); the process may be gone already. */
  close: () => Promise<void>;
}

/** Starts the binary under the driver (see startRecorded) and waits for the document to load. */
export async function startApp(
  home: AppHome,
  args: string[] = [],
  env: NodeJS.ProcessEnv = {},
): Promise<AppRun> {
  const { attached: driver, ...run } = await startRecorded(home, async (wrapper) => {
    const driver = await WebDriver.start({ ...home.env, ...env });
    try {
      await driver.newSession({ binary: wrapper, args: ["--automation", ...args] });
      await driver.waitFor("return document.readyState === 'complete'");
    } catch (error) {
      await driver.quit();
      throw error;
    }
    return driver;
  });
  return { ...run, driver, close: () => driver.quit() };
}

// --- the window as the X server sees it ------------------------------------

/** The top-level window titled Quillett of process `pid`, mapped or not. */
export async function windowOf(pid: number): Promise<string | null> {
  let ids: string[];
  try {
    const { stdout } = await run("xdotool", [
      "search",
      "--all",
      "--pid",
      String(pid),
      "--name",
      "^Quillett$",
    ]);
    ids = stdout.trim().split("\n").filter(Boolean);
  } catch {
    return null;
  }
  // xdotool matches names without regard to case; GTK's group leader is "quillett".
  for (const id of ids) {
    const { stdout } = await run("xprop", ["-id", id, "WM_NAME"]);
    if (/= "Quillett"$/.test(stdout.trim())) return id;
  }
  return null;
}

export async function isMapped(id: string): Promise<boolean> {
  const { stdout } = await run("xwininfo", ["-id", id]);
  return /Map State: IsViewable/.test(stdout);
}

/**
 * Hidden as the window manager sees it: not viewable, and no WM_STATE (the
 * manager removes it once it has let go of the window). A minimized window is
 * not viewable either, so a hide from there shows only in WM_STATE. Until
 * then it rejects with the window's state, which a wait that runs out reports.
 */
export async function isWithdrawn(id: string): Promise<true> {
  const mapState = /Map State: (\w+)/.exec((await run("xwininfo", ["-id", id])).stdout)?.[1];
  const { stdout } = await run("xprop", ["-id", id, "WM_STATE", "_NET_WM_STATE"]);
  if (mapState !== "IsViewable" && /^WM_STATE:\s+not found/m.test(stdout)) return true;
  throw new Error(`map state ${mapState}; ${stdout.replace(/\s+/g, " ").trim()}`);
}

/** The ICCCM WM_STATE the window manager keeps on the window, as xprop prints it. */
export async function windowManagerState(id: string): Promise<string> {
  return (await run("xprop", ["-id", id, "WM_STATE"])).stdout;
}

/** The atoms of _NET_WM_STATE (empty when the property is not set). */
export async function wmState(id: string): Promise<string[]> {
  const { stdout } = await run("xprop", ["-id", id, "_NET_WM_STATE"]);
  const list = stdout.split("=")[1];
  return list ? list.split(",").map((atom) => atom.trim()) : [];
}

/**
 * The sizes ("16x16", …) of the icons in the window's _NET_WM_ICON, smallest first, read from
 * the raw cardinals (width, height, then width × height pixels, per icon): xprop's own
 * rendering leaves the large ones out.
 */
export async function windowIconSizes(id: string): Promise<string[]> {
  const { stdout } = await run("xprop", ["-id", id, "-notype", "32c", "_NET_WM_ICON"], {
    maxBuffer: 64 * 1024 * 1024,
  });
  const values = (stdout.split("=")[1] ?? "").split(",").map(Number);
  const sizes: [number, number][] = [];
  for (let at = 0; at + 1 < values.length; at += 2 + values[at]! * values[at + 1]!) {
    sizes.push([values[at]!, values[at + 1]!]);
  }
  return sizes.sort((a, b) => a[0] - b[0]).map(([w, h]) => `${w}x${h}`);
}

export interface SizeHints {
  min?: [number, number];
  max?: [number, number];
}

export async function sizeHints(id: string): Promise<SizeHints> {
  const { stdout } = await run("xprop", ["-id", id, "WM_NORMAL_HINTS"]);
  const pair = (label: string): [number, number] | undefined => {
    const match = new RegExp(`program specified ${label} size: (\\d+) by (\\d+)`).exec(stdout);
    return match ? [Number(match[1]), Number(match[2])] : undefined;
  };
  return { min: pair("minimum"), max: pair("maximum") };
}

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Position on the screen and size of the client area. */
export async function geometryOf(id: string): Promise<Geometry> {
  const { stdout } = await run("xdotool", ["getwindowgeometry", "--shell", id]);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)$`, "m").exec(stdout)?.[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

export async function displaySize(): Promise<{ width: number; height: number }> {
  const { stdout } = await run("xdotool", ["getdisplaygeometry"]);
  const [width, height] = stdout.trim().split(/\s+/).map(Number);
  return { width, height };
}

export async function activeWindow(): Promise<string | null> {
  try {
    const { stdout } = await run("xdotool", ["getactivewindow"]);
    return stdout.trim() || null;
  } catch {
    return null;
  }
}

/** The window manager's close (Alt+F4 in openbox), as the title bar's close button does. */
export async function closeWindow(id: string): Promise<void> {
  await run("xdotool", ["windowactivate", "--sync", id]);
  await run("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
}

export async function moveWindow(id: string, x: number, y: number): Promise<void> {
  await run("xdotool", ["windowmove", "--sync", id, String(x), String(y)]);
}

// --- probes in the page -----------------------------------------------------

/**
 * Counts the shell's `event` in the page (window.__seen[event]); resolves
 * once the listener is registered with the shell.
 */
export async function countEvents(driver: WebDriver, event: string): Promise<void> {
  await driver.execute(
    "const [event] = arguments;" +
      "window.__seen = window.__seen || {};" +
      "window.__seen[event] = 0;" +
      "return __quilletShell.listen(event, () => { window.__seen[event]++; }).then(() => true);",
    [event],
  );
}

export async function seen(driver: WebDriver, event: string): Promise<number> {
  return driver.execute<number>("return window.__seen[arguments[0]];", [event]);
}

export interface FlushAnswer {
  key: string;
  value: string;
  /** How long the page takes before it writes and answers. */
  delayMs: number;
}

/**
 * Takes over the page's answers to quillet:flush: the page's own answer
 * (its flush_done request) is held back, and with `answer` the probe writes
 * the value to local storage after the delay and then answers through
 * quilletDesktop.flushDone(). Without `answer` the page never answers.
 * Requests are counted in window.__flushProbe.count (see flushRequested).
 */
export async function takeOverFlush(driver: WebDriver, answer?: FlushAnswer): Promise<void> {
  await driver.execute(
    "const [answer] = arguments;" +
      "const probe = { count: 0, passing: false };" +
      "window.__flushProbe = probe;" +
      "const pageFlushDone = quilletDesktop.flushDone;" +
      "quilletDesktop.flushDone = () => { if (probe.passing) pageFlushDone(); };" +
      "return __quilletShell.listen('quillet:flush', () => {" +
      "  probe.count++;" +
      "  localStorage.setItem('quillet.flush-requests', String(probe.count));" +
      "  if (!answer) return;" +
      "  setTimeout(() => {" +
      "    localStorage.setItem(answer.key, answer.value);" +
      "    probe.passing = true;" +
      "    quilletDesktop.flushDone();" +
      "    probe.passing = false;" +
      "  }, answer.delayMs);" +
      "}).then(() => true);",
    [answer ?? null],
  );
}

/**
 * Asks the page to relaunch the program once the script has answered: the relaunch
 * can end the process before a reply still on its way reaches the driver.
 */
export async function requestRelaunch(driver: WebDriver): Promise<void> {
  await driver.execute("setTimeout(() => quilletDesktop.relaunch(), 0); return true;");
}

export async function flushRequests(driver: WebDriver): Promise<number> {
  return driver.execute<number>("return window.__flushProbe.count;");
}
