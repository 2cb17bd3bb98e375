/**
 * Whole-application harness: the real quillett binary with a private HOME and
 * XDG folders per test file, started by WebKitWebDriver.
 */
import { execFile, spawn } from "node:child_process";
import { realpathSync } from "node:fs";
import { chmod, mkdir, mkdtemp, readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { promisify } from "node:util";

import { WAIT_MS } from "./deadlines";
import { WebDriver } from "./webdriver";

export const REPO = resolve(import.meta.dirname, "../..");
export const BINARY =
  process.env.QUILLETT_BINARY ?? resolve(REPO, process.env.BUILD ?? "build-test", "quillett");
export const IDENTIFIER = "dev.quillett.desktop";

/** The full application that `launcher` execs: bin/quillett finds libexec/quillett/quillett. */
export function applicationOf(launcher: string): string {
  return resolve(dirname(realpathSync(launcher)), "../libexec/quillett/quillett");
}

const run = promisify(execFile);

export interface AppHome {
  root: string;
  env: NodeJS.ProcessEnv;
  dataDir: string;
}

/** A fresh HOME with its own data, config, cache and runtime folders. */
export async function makeHome(): Promise<AppHome> {
  const root = await mkdtemp(join(tmpdir(), "quillett-app-"));
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: root,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  await mkdir(env.XDG_RUNTIME_DIR!, { recursive: true });
  await chmod(env.XDG_RUNTIME_DIR!, 0o700);
  return { root, env, dataDir: join(env.XDG_DATA_HOME!, IDENTIFIER) };
}

/**
 * Starts the application (the launcher `binary`) under the driver with `args`
 * and attaches to it. The driver passes no flag of its own, so the run asks
 * for automation with --automation (the binary allows it for no other run).
 */
export async function launch(
  home: AppHome,
  args: string[] = [],
  binary = BINARY,
): Promise<WebDriver> {
  const driver = await WebDriver.start(home.env);
  try {
    await driver.newSession({ binary, args: ["--automation", ...args] });
  } catch (error) {
    await driver.quit();
    throw error;
  }
  return driver;
}

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
  ms: number;
}

/** Runs the binary directly (not under the driver) and waits for it to end. */
export async function runDirect(
  home: AppHome,
  args: string[],
  options: { cwd?: string; timeoutMs?: number; env?: NodeJS.ProcessEnv } = {},
): Promise<Exit> {
  const started = Date.now();
  const env = { ...home.env, ...options.env };
  const child = spawn(BINARY, args, { env, cwd: options.cwd, stdio: "ignore" });
  return new Promise((resolvePromise, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`${BINARY} ${args.join(" ")} did not end`));
    }, options.timeoutMs ?? WAIT_MS);
    child.once("exit", (code, signal) => {
      clearTimeout(timer);
      resolvePromise({ code, signal, ms: Date.now() - started });
    });
  });
}

/** Whether a mapped window titled exactly `title` exists on the display. */
export async function windowShown(title = "Quillett"): Promise<boolean> {
  try {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]);
    return stdout.trim().length > 0;
  } catch {
    return false;
  }
}

/** Position and size of the client area of the window titled `title`. */
export async function windowGeometry(
  title = "Quillett",
): Promise<{ x: number; y: number; width: number; height: number }> {
  const { stdout: ids } = await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]);
  const id = ids.trim().split("\n")[0];
  const { stdout } = await run("xdotool", ["getwindowgeometry", "--shell", id]);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)$`, "m").exec(stdout)?.[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

export async function builtDocument(): Promise<string> {
  return readFile(resolve(REPO, "page-dist/index.html"), "utf8");
}
