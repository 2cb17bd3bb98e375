/**
 * Gives each test file its own X server, window manager and session bus, so
 * no file sees windows, tray items or bus names another file left behind.
 * The X server picks a free display number itself (-displayfd): no number is
 * guessed, so runs beside other test runs on the machine never collide.
 */
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { promisify } from "node:util";
import { afterAll } from "vitest";

import { WAIT_MS } from "./deadlines";
import { PrivateBus } from "./support-dbus";

const run = promisify(execFile);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function startX(): Promise<{ server: ChildProcess; display: string }> {
  const server = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] },
  );
  const number = await new Promise<string>((resolve, reject) => {
    let text = "";
    server.stdio[3]!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) resolve(text.trim());
    });
    server.once("error", reject);
    server.once("exit", (code) => reject(new Error(`Xvfb ended (${String(code)})`)));
  });
  return { server, display: `:${number}` };
}

/** Whether a window manager has announced itself on the root window. */
async function windowManagerAnnounced(env: NodeJS.ProcessEnv): Promise<boolean> {
  const { stdout } = await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env }).catch(
    () => ({ stdout: "" }),
  );
  return /window id #/.test(stdout);
}

/**
 * Starts openbox and waits until it has announced itself; one that ends first (as it can when
 * the machine is starved) is started again. The X server, bus and window manager of a file
 * start together, so they get three conditions' time.
 */
async function startWindowManager(env: NodeJS.ProcessEnv): Promise<ChildProcess> {
  const deadline = Date.now() + 3 * WAIT_MS;
  const ends: string[] = [];
  let said = "";
  while (Date.now() < deadline) {
    const manager = spawn("openbox", ["--sm-disable"], {
      env,
      stdio: ["ignore", "ignore", "pipe"],
    });
    manager.stderr!.on("data", (chunk: Buffer) => (said = (said + chunk.toString()).slice(-2000)));
    let ended = false;
    manager.once("exit", (code, signal) => {
      ended = true;
      ends.push(String(code ?? signal));
    });
    while (!ended && Date.now() < deadline) {
      if (await windowManagerAnnounced(env)) return manager;
      await sleep(50);
    }
    if (!ended) manager.kill();
  }
  throw new Error(`openbox did not start (ended: ${ends.join(", ") || "never"}; said: ${said})`);
}

const { server, display } = await startX();
const bus = await PrivateBus.start("/usr/share/dbus-1/session.conf");
process.env.DISPLAY = display;
process.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
delete process.env.WAYLAND_DISPLAY;
const windowManager = await startWindowManager(process.env);

const stop = () => {
  windowManager.kill();
  server.kill();
};
process.once("exit", stop);

afterAll(async () => {
  await bus.stop();
  stop();
});
