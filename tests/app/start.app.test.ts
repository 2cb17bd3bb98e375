// Where the window opens at start and what a start at login leaves on screen.
import { mkdir, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";

import { makeHome, type AppHome } from "./harness";
import {
  displaySize,
  endInstances,
  geometryOf,
  isMapped,
  isWithdrawn,
  sleep,
  startApp,
  until,
  windowManagerState,
  windowOf,
  type AppRun,
} from "./support-app";
import { StartupListener } from "./support-startup";
import { WatcherStandIn } from "./support-tray";

// How far openbox's frame (title bar included) may put the client area off the exact centre.
const FRAME_X = 40;
const FRAME_Y = 60;

async function expectDefaultPlacement(pid: number): Promise<void> {
  const window = await until("the main window", () => windowOf(pid));
  await until("the window on screen", () => isMapped(window));
  const geometry = await geometryOf(window);
  const screen = await displaySize();
  expect([geometry.width, geometry.height]).toEqual([680, 620]);
  // Centred: the frame is centred, so the client area sits just inside its centre place.
  const left = (screen.width - 680) / 2;
  const top = (screen.height - 620) / 2;
  expect(Math.abs(geometry.x - left)).toBeLessThan(FRAME_X);
  expect(Math.abs(geometry.y - top)).toBeLessThan(FRAME_Y);
}

describe("placement at start", () => {
  const runs: { app: AppRun; home: AppHome }[] = [];

  afterAll(async () => {
    for (const { app, home } of runs) {
      await app.close();
      await endInstances(home);
    }
  });

  const cases: [string, string | null][] = [
    ["no saved placement", null],
    ["a saved width below the minimum", '{"x":300.0,"y":200.0,"width":679.0,"height":800.0}\n'],
    ["a saved place off every monitor", '{"x":5000.0,"y":200.0,"width":900.0,"height":700.0}\n'],
    ["a file that is not JSON", "{x:1"],
  ];

  it.each(cases)("opens at 680 × 620, centred, with %s", async (_, saved) => {
    const home = await makeHome();
    if (saved !== null) {
      await mkdir(home.dataDir, { recursive: true, mode: 0o700 });
      await writeFile(join(home.dataDir, "window-state.json"), saved);
    }
    const app = await startApp(home);
    runs.push({ app, home });
    await expectDefaultPlacement(app.pid);
    const folder = await stat(home.dataDir);
    expect(folder.isDirectory() && (folder.mode & 0o777).toString(8)).toBe("700");
  });
});

describe("a start at login under a notification-area host", () => {
  let watcher: WatcherStandIn;
  let home: AppHome;
  let app: AppRun;

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
    watcher?.close();
  });

  it("puts the tray item up, keeps the window hidden past the fallback show and ends its launch", async () => {
    watcher = await WatcherStandIn.start();
    home = await makeHome();
    const listener = await StartupListener.start();
    try {
      const id = `quillett-test-${process.pid}-login_TIME0`;
      app = await startApp(home, ["--hidden"], { DESKTOP_STARTUP_ID: id });
      const item = await watcher.itemOf(app.pid);
      expect(await item.property("Id")).toBe("quillet");
      // No window comes up, yet the launch's feedback ends.
      await listener.removed(id);
    } finally {
      listener.close();
    }
    const window = await until("the main window", () => windowOf(app.pid));
    await sleep(5_000);
    // Neither shown nor iconified: the tray is the way back.
    expect(await isWithdrawn(window)).toBe(true);
  });
});

describe("a start at login without a notification-area host", () => {
  let home: AppHome;
  let app: AppRun;

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it("shows the window iconified, so the taskbar has it", async () => {
    home = await makeHome();
    app = await startApp(home, ["--hidden"]);
    const window = await until("the main window", () => windowOf(app.pid));
    await until("the window iconic to the window manager", async () =>
      /window state: Iconic/.test(await windowManagerState(window)),
    );
    expect(await isMapped(window)).toBe(false);
  });
});
