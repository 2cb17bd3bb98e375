import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { readdir, readFile } from "node:fs/promises";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { WAIT_MS } from "./deadlines";
import { BINARY, launch, makeHome, type AppHome, type Exit } from "./harness";
import { alive, endInstances, instancesOf, until } from "./support-app";
import type { WebDriver } from "./webdriver";

const run = promisify(execFile);

/** Whether process `pid` has its own handler for `signal` installed. */
async function catches(pid: number, signal: number): Promise<boolean> {
  const status = await readFile(`/proc/${pid}/status`, "utf8").catch(() => "");
  const mask = /^SigCgt:\s*([0-9a-f]+)$/m.exec(status)?.[1];
  return mask !== undefined && (BigInt(`0x${mask}`) & (1n << BigInt(signal - 1))) !== 0n;
}

/**
 * Starts the binary directly and sends `signal` the moment it catches it,
 * which is before the single-instance socket is bound, or after `extraMs`.
 */
async function signalledDuringStart(
  signal: NodeJS.Signals,
  number: number,
  extraMs: number,
  env: NodeJS.ProcessEnv,
): Promise<Exit> {
  const started = Date.now();
  const child = spawn(BINARY, ["--hidden"], { env, stdio: "ignore" });
  const ended = new Promise<Exit>((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("the signalled run did not end"));
    }, WAIT_MS);
    child.once("exit", (code, received) => {
      clearTimeout(timer);
      resolve({ code, signal: received, ms: Date.now() - started });
    });
  });
  while (!(await catches(child.pid!, number))) await new Promise((r) => setTimeout(r, 1));
  setTimeout(() => child.kill(signal), extraMs);
  return ended;
}

describe("a quit signal during start-up", () => {
  it.each([
    ["SIGTERM", 15, 0],
    ["SIGINT", 2, 100],
    ["SIGHUP", 1, 300],
  ] as const)(
    "%s %i, %i ms after it is caught, takes the quit path and leaves no socket",
    async (signal, number, extraMs) => {
      const home = await makeHome();
      const exit = await signalledDuringStart(signal, number, extraMs, home.env);
      expect(exit.signal).toBeNull();
      expect(exit.code).toBe(0);
      expect(await readdir(home.env.XDG_RUNTIME_DIR!)).not.toContain("dev.quillett.desktop-sim");
    },
  );
});

describe("page requests the shell must survive", () => {
  let home: AppHome;
  let driver: WebDriver;

  beforeAll(async () => {
    home = await makeHome();
    driver = await launch(home);
    await driver.waitFor("return document.readyState === 'complete'");
  });

  afterAll(async () => {
    await driver?.quit().catch(() => {});
    await endInstances(home);
  });

  const stillAnswers = () =>
    driver.execute<string>("return __quilletShell.invoke('get_window_mode');");

  it.each([
    ["a Blob", "new Blob(['{}'], { type: 'application/json' })"],
    ["a File", "new File([new Uint8Array([1, 2, 3])], 'a.bin')"],
    [
      "a FormData with a file",
      "(() => { const f = new FormData(); f.append('a', new Blob(['x'])); return f; })()",
    ],
  ])("a raw fetch with %s as its body is refused and the process stays up", async (_, body) => {
    const status = await driver.execute<number>(
      `return fetch('ipc://localhost/get_window_mode', { method: 'POST', body: ${body} }).then((r) => r.status, (e) => String(e));`,
    );
    expect(status).toBe(400);
    expect(await stillAnswers()).toBe("full");
  });

  const documentBack = () =>
    driver.waitFor<boolean>(
      "return location.href === 'quillet://localhost/index.html' &&" +
        " document.readyState === 'complete' && typeof quilletDesktop === 'object';",
      WAIT_MS,
    );

  it("brings its own document back when the top frame is sent to about:blank", async () => {
    await driver.execute("setTimeout(() => { location.href = 'about:blank'; }, 0);");
    expect(await documentBack()).toBe(true);
    expect(await stillAnswers()).toBe("full");
  });

  it("sends a Blob argument of the page API as its bytes", async () => {
    const reply = await driver.execute<string>(
      "return __quilletShell.invoke('plugin:clipboard|write_image', new Blob([new Uint8Array([1, 2, 3])]))" +
        ".then(() => 'resolved', (e) => String(e));",
    );
    // Three bytes are no picture: the clipboard says so, which means they arrived as bytes.
    expect(reply).not.toBe("resolved");
    expect(reply).not.toMatch(/expected|JSON/);
    expect(await stillAnswers()).toBe("full");
  });
  // Last: the driver cannot follow the page into a new web process.
  it("loads its document again when the web process crashes", async () => {
    const [pid] = await instancesOf(home);
    const { stdout } = await run("pgrep", ["-P", String(pid), "-f", "WebKitWebProcess"]);
    const web = Number(stdout.trim().split("\n")[0]);
    expect(web).toBeGreaterThan(0);
    process.kill(web, "SIGKILL");
    await until("a new web process", async () => {
      const { stdout: now } = await run("pgrep", [
        "-P",
        String(pid),
        "-f",
        "WebKitWebProcess",
      ]).catch(() => ({ stdout: "" }));
      const found = Number(now.trim().split("\n")[0]);
      return found > 0 && found !== web ? found : null;
    });
    // The driver's session ends with the old web process; the new one is only made by a
    // load, and the process that owns the window runs on.
    expect(alive(pid!)).toBe(true);
  });
});
