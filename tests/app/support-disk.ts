// A data folder on a small disk of its own, and filling that disk: the set-up of the tests of
// what the window does and says when there is no room.
import { execFileSync } from "node:child_process";
import { mkdir, open, stat, truncate } from "node:fs/promises";
import { join } from "node:path";
import type { TestContext } from "vitest";

import { makeHome, type AppHome } from "./harness";
import { endInstances } from "./support-app";

/** Fills the file system holding `dir`, then gives `room` bytes back; resolves with the filler. */
export async function fillDiskBut(dir: string, room: number): Promise<string> {
  const path = await fillDisk(dir);
  await truncate(path, Math.max(0, (await stat(path)).size - room));
  return path;
}

/** Fills the file system holding `dir` until it refuses; resolves with the filler's path. */
export async function fillDisk(dir: string): Promise<string> {
  const path = join(dir, "filler.bin");
  const file = await open(path, "w");
  const chunk = Buffer.alloc(256 * 1024);
  try {
    for (;;) {
      try {
        await file.write(chunk);
      } catch {
        break;
      }
    }
    // Then what is left, in smaller pieces.
    for (const size of [4096, 1]) {
      for (;;) {
        try {
          const { bytesWritten } = await file.write(Buffer.alloc(size));
          if (bytesWritten === 0) break;
        } catch {
          break;
        }
      }
    }
  } finally {
    await file.close();
  }
  return path;
}

/** The data folder on a small tmpfs of its own; false (the test skipped) where mounting is refused. */
export async function mountSmallDataFolder(home: AppHome, context: TestContext): Promise<boolean> {
  await mkdir(home.dataDir, { recursive: true, mode: 0o700 });
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=24m,mode=0700", "tmpfs", home.dataDir], {
      stdio: "pipe",
    });
    return true;
  } catch (error) {
    console.warn(`skipped: mounting a small tmpfs was refused (${String(error).trim()})`);
    context.skip();
    return false;
  }
}

/**
 * Runs `body` with a home whose data folder is a small tmpfs of its own, and ends the instances
 * and the mount after it; the test is skipped where mounting is refused.
 */
export async function onSmallDisk(
  context: TestContext,
  body: (home: AppHome) => Promise<void>,
): Promise<void> {
  const home = await makeHome();
  if (!(await mountSmallDataFolder(home, context))) return;
  try {
    await body(home);
  } finally {
    await endInstances(home);
    execFileSync("umount", ["-l", home.dataDir], { stdio: "pipe" });
  }
}
