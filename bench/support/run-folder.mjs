// A run's private folder (its HOME, data or runtime folder) outlives the program started in it:
// the web view's helper processes may still be writing their caches there after the program
// itself has exited, and a folder removed under them fails with ENOTEMPTY. So a folder is removed
// only once no process of the run is left, and a removal that fails anyway is a warning: it
// never costs the figures of the runs.
import { readdirSync, readFileSync, rmSync } from "node:fs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/**
 * Live processes whose environment points into `root`: the program, its helpers and a driver
 * alike, since they inherit it, and whether or not their parent is still there. Zombies are left
 * out: they write nothing.
 */
function processesIn(root) {
  const found = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      if (stat[stat.lastIndexOf(")") + 2] === "Z") continue;
      const environment = readFileSync(`/proc/${name}/environ`, "utf8").split("\0");
      const inRoot = (entry) => {
        const value = entry.slice(entry.indexOf("=") + 1);
        return value === root || value.startsWith(`${root}/`);
      };
      if (environment.some(inRoot)) found.push(Number(name));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

function killAll(pids) {
  for (const pid of pids) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // gone meanwhile
    }
  }
}

/**
 * Waits until no process of the run in `root` is left; what is still there after `graceMs` is
 * killed. True when none is left.
 */
export async function untilRunEnded(root, graceMs = 15_000) {
  const killAt = performance.now() + graceMs;
  const giveUpAt = killAt + 5_000;
  for (let left = processesIn(root); left.length > 0; left = processesIn(root)) {
    const now = performance.now();
    if (now > giveUpAt) return false;
    if (now > killAt) killAll(left);
    await sleep(50);
  }
  return true;
}

/** Removes a run's folder once its processes have ended; a failure is reported, not thrown. */
export async function removeRunFolder(root) {
  const ended = await untilRunEnded(root);
  try {
    rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch (error) {
    const still = ended ? "" : " (processes of the run were still there)";
    console.warn(`warning: could not remove ${root}${still}: ${error.message}`);
  }
}
