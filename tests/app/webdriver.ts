/**
 * A small W3C WebDriver client over fetch, for WebKitWebDriver driving the
 * real application binary (WebKit automation is enabled only for a run the
 * driver starts with --automation).
 */
import { spawn, type ChildProcess } from "node:child_process";
import { createServer } from "node:net";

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

  static async start(env: NodeJS.ProcessEnv): Promise<WebDriver> {
    const port = await freePort();
    const child = spawn(WEBDRIVER_PATH, [`--port=${port}`, "--host=127.0.0.1"], {
      env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    const log: string[] = [];
    child.stdout?.on("data", (chunk: Buffer) => log.push(chunk.toString()));
    child.stderr?.on("data", (chunk: Buffer) => log.push(chunk.toString()));
    const driver = new WebDriver(child, `http://127.0.0.1:${port}`, log);
    for (let attempt = 0; attempt < 100; attempt++) {
      try {
        const status = await driver.request<{ ready: boolean }>("GET", "/status");
        if (status.ready) return driver;
      } catch {
        // not listening yet
      }
      await sleep(100);
    }
    child.kill();
    throw new Error(`WebKitWebDriver did not start: ${log.join("")}`);
  }

  async request<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(this.base + path, {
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

  /** Starts the application through the driver and attaches to its web view. */
  async newSession(browser: BrowserOptions): Promise<void> {
    const value = await this.request<{ sessionId: string }>("POST", "/session", {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary: browser.binary, args: browser.args } },
      },
    });
    this.sessionId = value.sessionId;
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
  async waitFor<T>(script: string, timeoutMs = 15_000, args: unknown[] = []): Promise<T> {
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

  /** Ends the session (the driver then closes the application) and the driver. */
  async quit(): Promise<void> {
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
      await Promise.race([exited, sleep(5_000)]);
    }
  }
}
