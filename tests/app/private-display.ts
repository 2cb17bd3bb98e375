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

/** Waits until a window manager has announced itself on the root window. */
async function windowManagerUp(env: NodeJS.ProcessEnv): Promise<void> {
  const deadline = Date.now() + WAIT_MS;
  while (Date.now() < deadline) {
    const { stdout } = await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env }).catch(
      () => ({ stdout: "" }),
    );
    if (/window id #/.test(stdout)) return;
    await sleep(50);
  }
  throw new Error("openbox did not start");
}

const { server, display } = await startX();
const bus = await PrivateBus.start("/usr/share/dbus-1/session.conf");
process.env.DISPLAY = display;
process.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
delete process.env.WAYLAND_DISPLAY;
const windowManager = spawn("openbox", ["--sm-disable"], { env: process.env, stdio: "ignore" });
await windowManagerUp(process.env);

const stop = () => {
  windowManager.kill();
  server.kill();
};
process.once("exit", stop);

afterAll(async () => {
  await bus.stop();
  stop();
});
