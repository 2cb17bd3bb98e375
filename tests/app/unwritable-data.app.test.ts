// A data folder that cannot hold the lock file: the start says so in a small dialog that names
// the folder and the reason, and ends with a failure status, instead of taking it for a copy
// already running. The folder is a read-only tmpfs the test mounts (chmod stops no root).
import { execFile, spawn } from "node:child_process";
import { mkdir } from "node:fs/promises";
import { promisify } from "node:util";
import { afterAll, describe, expect, it } from "vitest";

import { WAIT_MS } from "./deadlines";
import { BINARY, makeHome, windowShown, type AppHome } from "./harness";
import { closeWindow, until } from "./support-app";

const run = promisify(execFile);
const TITLE = "Quillett 无法启动";

async function mountReadOnly(folder: string): Promise<string | null> {
  try {
    await run("mount", ["-t", "tmpfs", "-o", "ro,size=1m,mode=0700", "tmpfs", folder]);
    return null;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

describe("a read-only data folder", () => {
  let home: AppHome | undefined;
  let mounted = false;
  afterAll(async () => {
    if (mounted && home) await run("umount", ["-l", home.dataDir]).catch(() => {});
  });

  it("shows a dialog naming the folder and the reason, then ends non-zero", async (context) => {
    home = await makeHome();
    await mkdir(home.dataDir, { recursive: true });
    const refused = await mountReadOnly(home.dataDir);
    if (refused !== null) {
      context.skip(`cannot mount a read-only tmpfs for the data folder: ${refused}`);
      return;
    }
    mounted = true;

    const child = spawn(BINARY, [], { env: home.env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    const exited = new Promise<number | null>((resolve) => child.once("exit", resolve));
    try {
      await until("the data-folder dialog", () => windowShown(TITLE), WAIT_MS);
      const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", `^${TITLE}$`]);
      const id = stdout.trim().split("\n")[0]!;
      // The dialog's text, as the accessibility-free X view cannot read it: the stderr line
      // carries the same folder and reason.
      expect(stderr).toContain(home.dataDir);
      // The reason in the user's words first, the system's text after it.
      expect(stderr).toContain(
        "这个文件夹所在的磁盘是只读的，不能写入。（系统信息：Read-only file system (os error 30)）",
      );
      expect(stderr).not.toContain("already running");
      await closeWindow(id);
      expect(await exited).not.toBe(0);
    } finally {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    }
  });
});
