/**
 * A small W3C WebDriver client over fetch, for WebKitWebDriver driving the
 * real application binary (WebKit automation is enabled only for a run the
 * driver starts with --automation).
 */
import { spawn, type ChildProcess } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import { createServer } from "node:net";

import { LAUNCH_MS, WAIT_MS } from "./deadlines";

export const WEBDRIVER_PATH = "/usr/bin/WebKitWebDriver";

export interface BrowserOptions {
  binary: string;
  args: string[];
}

interface WireError {
  error: string;
  message: string;
}

function isWireError(value: unknown): value is WireError {
  return typeof value === "object" && value !== null && "error" in value && "message" in value;
}

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Every running process with its parent's id. */
async function processParents(): Promise<Map<number, number>> {
  const parents = new Map<number, number>();
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  return parents;
}

/** The processes below `root`: the program a driver started and the web engine's helpers. */
async function descendantsOf(root: number): Promise<number[]> {
  const parents = await processParents();
  const found: number[] = [];
  for (let queue = [root]; queue.length > 0;) {
    const parent = queue.shift();
    for (const [pid, ppid] of parents) {
      if (ppid === parent) {
        found.push(pid);
        queue.push(pid);
      }
    }
  }
  return found;
}

/** Which of `pids` run the program under test (the driver may start it through a wrapper). */
async function programsAmong(pids: number[]): Promise<number[]> {
  const programs: number[] = [];
  for (const pid of pids) {
    const name = await readFile(`/proc/${pid}/comm`, "utf8").catch(() => "");
    if (name.trim() === "quillett") programs.push(pid);
  }
  return programs;
}

function signal(pid: number, name: NodeJS.Signals): void {
  try {
    process.kill(pid, name);
  } catch {
    // already gone
  }
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`);
  }
}

/** One WebKitWebDriver process with at most one session. */
export class WebDriver {
  private sessionId: string | null = null;

  private constructor(
    private readonly process: ChildProcess,
    private readonly base: string,
    readonly log: string[],
  ) {}

  /**
   * Starts a driver on a free port. The port is free when chosen but may be
   * taken by another program before the driver binds it; a driver that ends
   * before it is ready is started again on another port.
   */
  static async start(env: NodeJS.ProcessEnv): Promise<WebDriver> {
    const log: string[] = [];
    for (let attempt = 0; attempt < 3; attempt++) {
      const driver = await WebDriver.startOn(await freePort(), env, log);
      if (driver) return driver;
    }
    throw new Error(`WebKitWebDriver did not start: ${log.join("")}`);
  }

  private static async startOn(
    port: number,
    env: NodeJS.ProcessEnv,
    log: string[],
  ): Promise<WebDriver | null> {
    const child = spawn(WEBDRIVER_PATH, [`--port=${port}`, "--host=127.0.0.1"], {
      env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    child.stdout?.on("data", (chunk: Buffer) => log.push(chunk.toString()));
    child.stderr?.on("data", (chunk: Buffer) => log.push(chunk.toString()));
    const driver = new WebDriver(child, `http://127.0.0.1:${port}`, log);
    const deadline = Date.now() + WAIT_MS;
    while (Date.now() < deadline && child.exitCode === null) {
      try {
        const status = await driver.request<{ ready: boolean }>("GET", "/status");
        // Only our own driver counts, not another program's that holds the port.
        if (status.ready && child.exitCode === null) return driver;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    if (child.exitCode !== null) return null;
    child.kill();
    throw new Error(`WebKitWebDriver did not start: ${log.join("")}`);
  }

  async request<T>(method: string, path: string, body?: unknown): Promise<T> {
    // A command that never answers (a start that hangs, a script that never settles)
    // fails with its name instead of running into the test's own time-out.
    const response = await fetch(this.base + path, {
      signal: AbortSignal.timeout(2 * LAUNCH_MS),
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = (await response.json()) as { value: unknown };
    if (!response.ok || isWireError(reply.value)) {
      const error = isWireError(reply.value)
        ? reply.value
        : { error: String(response.status), message: JSON.stringify(reply.value) };
      throw new WebDriverError(error.error, error.message);
    }
    return reply.value as T;
  }

  /** Starts the application through the driver and attaches to its web view; resolves with the session's id. */
  async newSession(browser: BrowserOptions): Promise<string> {
    const value = await this.request<{ sessionId: string }>("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary: browser.binary, args: browser.args },
          // Past the page-side waits' own deadline, so a wait that runs out names what it waited for.
          timeouts: { script: WAIT_MS + 30_000 },
        },
      },
    });
    this.sessionId = value.sessionId;
    return value.sessionId;
  }

  private sessionPath(suffix: string): string {
    if (!this.sessionId) throw new Error("no session");
    return `/session/${this.sessionId}${suffix}`;
  }

  /** Runs the body of a function in the page; its return value (awaited) comes back. */
  async execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.request<T>("POST", this.sessionPath("/execute/sync"), { script, args });
  }

  async title(): Promise<string> {
    return this.request<string>("GET", this.sessionPath("/title"));
  }

  async url(): Promise<string> {
    return this.request<string>("GET", this.sessionPath("/url"));
  }

  /** Polls `script` until it returns a truthy value. */
  async waitFor<T>(script: string, timeoutMs = WAIT_MS, args: unknown[] = []): Promise<T> {
    const until = Date.now() + timeoutMs;
    let last: unknown;
    while (Date.now() < until) {
      try {
        last = await this.execute<T>(script, args);
        if (last) return last as T;
      } catch (error) {
        last = error;
      }
      await sleep(100);
    }
    throw new Error(`timed out waiting for ${script}: last ${String(last)}`);
  }

  /**
   * Ends the session (the driver then closes the application) and the driver,
   * and waits until the application and its web engine's helpers have ended:
   * the next start in the same HOME must not meet the last one's storage
   * still open.
   */
  async quit(): Promise<void> {
    const driverPid = this.process.pid;
    const started = driverPid ? await descendantsOf(driverPid) : [];
    const programs = await programsAmong(started);
    if (this.sessionId) {
      try {
        await this.request("DELETE", this.sessionPath(""));
      } catch {
        // the application may already be gone
      }
      this.sessionId = null;
    }
    if (this.process.exitCode === null) {
      const exited = new Promise((resolve) => this.process.once("exit", resolve));
      this.process.kill("SIGTERM");
      // The driver may hang on a session whose program is gone: it decides nothing, so it
      // gets a short while before it is killed.
      if (!(await Promise.race([exited.then(() => true), sleep(5_000).then(() => false)]))) {
        this.process.kill("SIGKILL");
      }
    }
    // A program whose close behaviour keeps it in the tray outlives its session: it is asked to
    // quit as a user's logout would, which flushes and closes its storage.
    for (const pid of programs.filter(alive)) signal(pid, "SIGTERM");
    const deadline = Date.now() + WAIT_MS;
    while (started.some(alive) && Date.now() < deadline) await sleep(50);
    for (const pid of started.filter(alive)) signal(pid, "SIGKILL");
  }
}
