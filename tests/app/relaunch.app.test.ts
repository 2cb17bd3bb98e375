import { readFile } from "node:fs/promises";
import { afterAll, describe, expect, it } from "vitest";

import { launch, makeHome, runDirect, type AppHome } from "./harness";
import { instancesOf, requestRelaunch, until, windowOf } from "./support-app";
import type { WebDriver } from "./webdriver";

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

    await requestRelaunch(driver);
    const next = await until("the new process alone", async () => {
      const found = await instancesOf(home);
      return found.length === 1 && found[0] !== first ? found[0] : null;
    });
    const cmdline = (await readFile(`/proc/${next}/cmdline`, "utf8")).split("\0");
    expect(cmdline.slice(1, -1)).toEqual(["--automation", "--hidden"]);

    // Once it has its window, the new process owns the single-instance socket: a further
    // launch hands over and ends.
    await until("the new process's window", () => windowOf(next));
    expect(await runDirect(home, [])).toMatchObject({ code: 0 });
  });
});
