// Whether a process has a visible window of exactly this title (xdotool, under the display).
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

export async function visible(pid, title) {
  try {
    const { stdout } = await run("xdotool", [
      "search",
      "--onlyvisible",
      "--pid",
      String(pid),
      "--name",
      `^${title}$`,
    ]);
    return stdout.trim().length > 0;
  } catch {
    return false;
  }
}
