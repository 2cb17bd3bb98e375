import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { makeHome, runDirect, type AppHome } from "./harness";
import {
  alive,
  closeWindow,
  countEvents,
  displaySize,
  endInstances,
  geometryOf,
  isMapped,
  isWithdrawn,
  type Geometry,
  seen,
  sleep,
  startApp,
  until,
  windowOf,
  wmState,
  type AppRun,
} from "./support-app";
import { WatcherStandIn, type TrayItem } from "./support-tray";

describe("the tray icon under a notification-area host", () => {
  let watcher: WatcherStandIn;
  let home: AppHome;
  let app: AppRun;
  let item: TrayItem;
  let window: string;
  let mini: Geometry;

  const mode = () => app.driver.execute<string>("return __quilletShell.invoke('get_window_mode');");

  beforeAll(async () => {
    watcher = await WatcherStandIn.start();
    home = await makeHome();
    app = await startApp(home, ["--hidden"]);
    item = await watcher.itemOf(app.pid);
    window = await until("the main window", () => windowOf(app.pid));
    await countEvents(app.driver, "quillet:focus-search");
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
    watcher?.close();
  });

  it("registers with its tooltip and its menu", async () => {
    expect(await item.tooltip()).toBe("Quillett");
    expect(await item.property("Id")).toBe("quillet");
    expect(await item.property("ItemIsMenu")).toBe(false);
    const menu = await item.menu();
    expect(menu.map((entry) => entry.label ?? entry.type)).toEqual([
      "快速搜索",
      "打开 Quillett",
      "separator",
      "退出",
    ]);
  });

  it("summons the mini window on a left click and hides it on the next", async () => {
    expect(await isMapped(window)).toBe(false);
    await item.activate();
    await until("the mini window on top", async () => {
      const geometry = await geometryOf(window);
      return (
        (await isMapped(window)) &&
        geometry.width === 360 &&
        geometry.height === 440 &&
        (await wmState(window)).includes("_NET_WM_STATE_ABOVE")
      );
    });
    expect(await mode()).toBe("mini");
    mini = await geometryOf(window);
    await until("focus-search", async () => (await seen(app.driver, "quillet:focus-search")) > 0);

    await item.activate();
    await until("the window hidden", () => isWithdrawn(window));
  });

  it("hides a mini window summoned from the tray after a copy, not one the page switched to", async () => {
    await item.activate();
    await until("the mini window", () => isMapped(window));
    await app.driver.execute("quilletDesktop.didCopy(); return true;");
    await until("the window hidden after the copy", () => isWithdrawn(window));

    await item.activate();
    await until("the mini window", () => isMapped(window));
    await app.driver.execute(
      "return __quilletShell.invoke('set_window_mode', { mode: 'mini' }).then(() => true);",
    );
    await app.driver.execute("quilletDesktop.didCopy(); return true;");
    await sleep(2_000);
    expect(await isMapped(window)).toBe(true);
  });

  it("shows the full window from the menu's open item", async () => {
    await item.click("打开 Quillett");
    await until("the full window", async () => {
      const geometry = await geometryOf(window);
      return (
        (await isMapped(window)) &&
        geometry.width >= 680 &&
        geometry.height >= 620 &&
        !(await wmState(window)).includes("_NET_WM_STATE_ABOVE")
      );
    });
    expect(await mode()).toBe("full");
    // Never shown before, the library sits centred, and the mini window had
    // its top-right corner where the library's is.
    const full = await geometryOf(window);
    const screen = await displaySize();
    expect(Math.abs(full.x + full.width / 2 - screen.width / 2)).toBeLessThan(40);
    expect(Math.abs(full.y + full.height / 2 - screen.height / 2)).toBeLessThan(60);
    expect(full.x + full.width).toBe(mini.x + mini.width);
    expect(full.y).toBe(mini.y);
  });

  it("switches to the mini window from the menu's quick-search item", async () => {
    await item.click("快速搜索");
    await until("the mini window", async () => {
      const geometry = await geometryOf(window);
      return (
        (await isMapped(window)) &&
        geometry.width === 360 &&
        (await wmState(window)).includes("_NET_WM_STATE_ABOVE")
      );
    });
    expect(await mode()).toBe("mini");
  });

  it("ends the process with code 0 from the menu's quit item", async () => {
    await item.click("退出");
    expect(await app.exitCode()).toBe(0);
  });
});

describe("the close button", () => {
  let watcher: WatcherStandIn;
  let home: AppHome;
  let app: AppRun;
  let item: TrayItem;
  let window: string;

  const setCloseBehavior = (behavior: string) =>
    app.driver.execute(
      "return __quilletShell.invoke('set_close_behavior', { behavior: arguments[0] })" +
        ".then(() => true);",
      [behavior],
    );
  const minimized = async () => (await wmState(window)).includes("_NET_WM_STATE_HIDDEN");

  beforeAll(async () => {
    watcher = await WatcherStandIn.start();
    home = await makeHome();
    // Started hidden: a plain start shows the window again 4 s after start-up whatever
    // happened meanwhile, which on a busy machine could undo a close made before then.
    app = await startApp(home, ["--hidden"]);
    item = await watcher.itemOf(app.pid);
    window = await until("the main window", () => windowOf(app.pid));
    await item.click("打开 Quillett");
    await until("the window shown", () => isMapped(window));
    // The library pushes its stored close behaviour to the shell once it has mounted, which
    // would replace a behaviour the tests set before then.
    await app.driver.waitFor("return !!document.querySelector('.app-shell');");
    await app.driver.execute(
      "return new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(true))));",
    );
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
    watcher?.close();
  });

  it("hides the window to the tray by default; the icon brings it back as the mini window", async () => {
    await closeWindow(window);
    await until("the window hidden", () => isWithdrawn(window));
    expect(alive(app.pid)).toBe(true);
    await item.activate();
    await until(
      "the mini window",
      async () => (await isMapped(window)) && (await geometryOf(window)).width === 360,
    );
  });

  it("minimizes with the taskbar behaviour; a click hides the minimized window, the next shows it", async () => {
    await setCloseBehavior("taskbar");
    await closeWindow(window);
    await until("the window minimized", minimized);
    expect(alive(app.pid)).toBe(true);
    await item.activate();
    await until("the window hidden", () => isWithdrawn(window));
    await item.activate();
    await until(
      "the mini window shown",
      async () => (await isMapped(window)) && !(await minimized()),
    );
  });

  it("ends the program with code 0 with the quit behaviour", async () => {
    await setCloseBehavior("quit");
    await closeWindow(window);
    expect(await app.exitCode()).toBe(0);
  });
});

describe("a host that comes and goes", () => {
  let home: AppHome;
  let app: AppRun;
  let window: string;
  let watcher: WatcherStandIn | undefined;

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
    watcher?.close();
  });

  it("minimizes instead of hiding, so the window stays reachable", async () => {
    home = await makeHome();
    // Started hidden and summoned by a second launch, for the reason the close button's
    // tests give.
    app = await startApp(home, ["--hidden"]);
    window = await until("the main window", () => windowOf(app.pid));
    expect(await runDirect(home, ["--hidden"])).toMatchObject({ code: 0, signal: null });
    await until("the window shown", () => isMapped(window));
    await closeWindow(window);
    await until("the window minimized", async () =>
      (await wmState(window)).includes("_NET_WM_STATE_HIDDEN"),
    );
    expect(alive(app.pid)).toBe(true);
  });

  it("registers with a watcher that appears later, and again with its successor", async () => {
    watcher = await WatcherStandIn.start();
    let item = await watcher.itemOf(app.pid);
    expect(await item.tooltip()).toBe("Quillett");
    watcher.close();

    watcher = await WatcherStandIn.start();
    item = await watcher.itemOf(app.pid);
    // The minimized window counts as shown: the first click hides it.
    await item.activate();
    await until("the window hidden", () => isWithdrawn(window));
    await item.activate();
    await until("the mini window", async () => {
      return (await isMapped(window)) && !(await wmState(window)).includes("_NET_WM_STATE_HIDDEN");
    });
    // With a host again, the close button hides the window to the tray.
    await closeWindow(window);
    await until("the window hidden", () => isWithdrawn(window));
  });
});
