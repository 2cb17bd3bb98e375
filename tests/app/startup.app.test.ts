import { mkdir, readFile, readlink, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  applicationOf,
  BINARY,
  builtDocument,
  launch,
  makeHome,
  runDirect,
  windowGeometry,
  windowShown,
  type AppHome,
} from "./harness";
import { instancesOf, sleep, until } from "./support-app";
import type { WebDriver } from "./webdriver";

describe("a normal start", () => {
  let home: AppHome;
  let driver: WebDriver;

  beforeAll(async () => {
    home = await makeHome();
    driver = await launch(home);
    await driver.waitFor("return document.readyState === 'complete'");
  });

  afterAll(async () => {
    await driver?.quit();
  });

  it("serves the built document with the bridge in place", async () => {
    expect(await driver.url()).toBe("quillet://localhost/index.html");
    expect(await driver.title()).toBe("Quillett");
    const served = await driver.execute<string>(
      "return fetch('/index.html').then((r) => r.text());",
    );
    expect(served).toBe(await builtDocument());
    expect(
      await driver.execute("return [typeof quilletDesktop, quilletDesktop.platform];"),
    ).toEqual(["object", "win32"]);
    expect(await driver.execute("return quilletDesktop.getVersion();")).toBe("1.67.0");
  });

  it("shows the window and keeps its data folder private", async () => {
    await until("the window shown", () => windowShown());
    const folder = await stat(home.dataDir);
    expect(folder.isDirectory()).toBe(true);
    expect(folder.mode & 0o777).toBe(0o700);
  });

  it("runs the full application in the very process the driver started", async () => {
    const [pid, ...others] = await instancesOf(home);
    expect(others).toEqual([]);
    expect(await readlink(`/proc/${pid}/exe`)).toBe(applicationOf(BINARY));
    const parent = (await readFile(`/proc/${pid}/stat`, "utf8")).split(") ")[1].split(" ")[1];
    expect((await readFile(`/proc/${parent}/comm`, "utf8")).trim()).toBe("WebKitWebDriver");
  });

  it("hands a second launch to the running instance, which summons its window", async () => {
    await driver.execute(
      "window.__summoned = 0;" +
        "return __quilletShell.listen('quillet:focus-search', () => { window.__summoned++; })" +
        ".then(() => true);",
    );
    const second = await runDirect(home, ["--hidden", "a|b"], { cwd: home.root });
    expect(second).toMatchObject({ code: 0, signal: null });
    await driver.waitFor("return window.__summoned > 0;");
  });
});

describe("a start at login", () => {
  let driver: WebDriver;

  beforeAll(async () => {
    driver = await launch(await makeHome(), ["--hidden"]);
    await driver.waitFor("return document.readyState === 'complete'");
  });

  afterAll(async () => {
    await driver?.quit();
  });

  it("keeps the window hidden past the fallback show", async () => {
    await sleep(5_000);
    expect(await windowShown()).toBe(false);
    expect(await driver.execute("return typeof quilletDesktop;")).toBe("object");
  });
});

describe("a start with a saved placement", () => {
  let driver: WebDriver;

  afterAll(async () => {
    await driver?.quit();
  });

  it("opens the window at its saved size and place", async () => {
    const home = await makeHome();
    await mkdir(home.dataDir, { recursive: true, mode: 0o700 });
    await writeFile(
      join(home.dataDir, "window-state.json"),
      '{"x":300.0,"y":200.0,"width":1200.0,"height":800.0}\n',
    );
    driver = await launch(home);
    await until("the window shown", () => windowShown());
    const geometry = await windowGeometry();
    expect(geometry.width).toBe(1200);
    expect(geometry.height).toBe(800);
    // The client area sits inside the window manager's frame.
    expect(geometry.x).toBeGreaterThanOrEqual(300);
    expect(geometry.x).toBeLessThan(340);
    expect(geometry.y).toBeGreaterThanOrEqual(200);
    expect(geometry.y).toBeLessThan(260);
  });
});
