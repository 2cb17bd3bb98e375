import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import { promisify } from "node:util";
import { afterAll, describe, expect, it } from "vitest";

import { launch, makeHome, runDirect, type AppHome } from "./harness";
import type { WebDriver } from "./webdriver";

const run = promisify(execFile);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Process ids of quillett processes whose HOME is `home`. */
async function instancesOf(home: AppHome): Promise<number[]> {
  let stdout = "";
  try {
    ({ stdout } = await run("pgrep", ["-x", "quillett"]));
  } catch {
    return [];
  }
  const found: number[] = [];
  for (const pid of stdout.split("\n").filter(Boolean).map(Number)) {
    try {
      const environ = await readFile(`/proc/${pid}/environ`, "utf8");
      if (environ.split("\0").includes(`HOME=${home.root}`)) found.push(pid);
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

describe("relaunch", () => {
  let home: AppHome;
  let driver: WebDriver | undefined;

  afterAll(async () => {
    await driver?.quit();
    for (const pid of await instancesOf(home)) process.kill(pid, "SIGTERM");
  });

  it("ends this process and starts the executable again with the same arguments", async () => {
    home = await makeHome();
    driver = await launch(home, ["--hidden"]);
    await driver.waitFor("return document.readyState === 'complete'");
    const [first] = await instancesOf(home);
    expect(first).toBeGreaterThan(0);

    await driver.execute("quilletDesktop.relaunch(); return true;");
    let next: number[] = [];
    for (let k = 0; k < 100 && !(next.length === 1 && next[0] !== first); k++) {
      await sleep(100);
      next = await instancesOf(home);
    }
    expect(next).toHaveLength(1);
    expect(next[0]).not.toBe(first);
    const cmdline = (await readFile(`/proc/${next[0]}/cmdline`, "utf8")).split("\0");
    expect(cmdline.slice(1, -1)).toEqual(["--automation", "--hidden"]);

    // The new process owns the single-instance socket: a further launch hands over and ends.
    await sleep(1_000);
    expect(await runDirect(home, [])).toMatchObject({ code: 0 });
  });
});
