import { spawn } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";

import { BINARY, makeHome, type Exit } from "./harness";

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
    }, 20_000);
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
