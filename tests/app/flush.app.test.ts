import { readFile, rm, stat } from "node:fs/promises";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { forLaunches } from "./deadlines";
import { REPO, makeHome, type AppHome } from "./harness";
import { DBusConnection, PrivateBus, type DBusValue } from "./support-dbus";
import {
  alive,
  endInstances,
  flushRequests,
  instancesOf,
  isMapped,
  requestRelaunch,
  sleep,
  startApp,
  takeOverFlush,
  until,
  windowOf,
  type AppRun,
} from "./support-app";
import { WatcherStandIn } from "./support-tray";

const exists = (path: string) =>
  stat(path).then(
    () => true,
    () => false,
  );

describe("a quit waits for the page's answer to the flush request", () => {
  let watcher: WatcherStandIn;
  const homes: AppHome[] = [];

  beforeAll(async () => {
    watcher = await WatcherStandIn.start();
  });

  afterAll(async () => {
    for (const home of homes) await endInstances(home);
    watcher?.close();
  });

  const trayQuit = async (run: AppRun) => (await watcher.itemOf(run.pid)).click("退出");
  const quits: [string, string[], (run: AppRun) => Promise<void>][] = [
    ["the tray's quit item", [], trayQuit],
    ["the tray's quit item, window hidden", ["--hidden"], trayQuit],
    ["SIGTERM", [], async (run) => void process.kill(run.pid, "SIGTERM")],
  ];

  it.each(quits)(
    "keeps what the page wrote just before it answered (%s)",
    async (_, args, quit) => {
      const home = await makeHome();
      homes.push(home);
      const value = `written at ${Date.now()}`;
      const first = await startApp(home, args);
      try {
        // Written and answered at once: a busy machine may hold a later timer past the limit.
        await takeOverFlush(first.driver, { key: "quillet.flush-probe", value, delayMs: 0 });
        await quit(first);
        expect(await first.exitCode()).toBe(0);
      } finally {
        await first.close();
      }

      const second = await startApp(home);
      try {
        expect(
          await second.driver.execute("return localStorage.getItem('quillet.flush-probe');"),
        ).toBe(value);
      } finally {
        await second.close();
        await endInstances(home);
      }
    },
  );

  it(
    "keeps what the page wrote before it answered across a relaunch",
    { timeout: forLaunches(3) },
    async () => {
      const home = await makeHome();
      homes.push(home);
      const value = `written at ${Date.now()}`;
      const first = await startApp(home);
      try {
        await takeOverFlush(first.driver, { key: "quillet.flush-probe", value, delayMs: 0 });
        await requestRelaunch(first.driver);
        expect(await first.exitCode()).toBe(0);
        const next = await until("the relaunched process", async () => {
          const found = await instancesOf(home);
          return found.length === 1 && found[0] !== first.pid ? found[0] : null;
        });
        // Ended before a new run under the driver reads what is stored.
        await until("the relaunched window", () => windowOf(next));
        process.kill(next, "SIGTERM");
        await until("the relaunched process ended", async () => !alive(next));
      } finally {
        await first.close();
      }

      const second = await startApp(home);
      try {
        expect(
          await second.driver.execute("return localStorage.getItem('quillet.flush-probe');"),
        ).toBe(value);
      } finally {
        await second.close();
        await endInstances(home);
      }
    },
  );

  it("gives up on a page that never answers and still saves the placement", async () => {
    let countedLive = 0;
    const home = await makeHome();
    homes.push(home);
    const run = await startApp(home);
    try {
      const window = await until("the main window", () => windowOf(run.pid));
      await until("the window shown", () => isMapped(window));
      // The first show may save the placement on its own; only the exit's save counts here.
      const placement = join(home.dataDir, "window-state.json");
      await until("the placement after the first show", () => exists(placement), 5_000).catch(
        () => false,
      );
      await sleep(500);
      await rm(placement, { force: true });

      await takeOverFlush(run.driver);
      const asked = Date.now();
      process.kill(run.pid, "SIGTERM");
      // The page counts the requests while the exit waits for its answer. Its storage may not
      // reach the disk before a busy machine's exit, so the count is also read while it lives.
      const exitCode = run.exitCode();
      let exited = false;
      void exitCode.finally(() => {
        exited = true;
      });
      while (!exited && countedLive < 1) {
        const ended = exitCode.then(() => countedLive);
        countedLive = await Promise.race([
          flushRequests(run.driver).catch(() => countedLive),
          ended,
        ]);
        await sleep(50);
      }
      expect(await exitCode).toBe(0);
      // The exit waited out the handshake's limit.
      expect(Date.now() - asked).toBeGreaterThanOrEqual(1_400);

      const saved = await readFile(placement, "utf8");
      expect(saved).toMatch(/^\{"x":-?\d+\.0,"y":-?\d+\.0,"width":680\.0,"height":620\.0\}\n$/);
    } finally {
      await run.close();
    }

    // The page was asked once. It counts in its storage too: a reply to the driver could be
    // cut off by the exit.
    const next = await startApp(home);
    try {
      const stored = await next.driver.execute<string | null>(
        "return localStorage.getItem('quillet.flush-requests');",
      );
      expect(Math.max(countedLive, Number(stored ?? 0))).toBe(1);
    } finally {
      await next.close();
      await endInstances(home);
    }
  });
});

describe("session signals ask the page to save once each and the program runs on", () => {
  let systemBus: PrivateBus;
  let logind: DBusConnection;
  let screensaver: DBusConnection;
  let sessionManager: DBusConnection;
  const endSessionAnswers: DBusValue[][] = [];
  let home: AppHome;
  let run: AppRun;

  const SESSION = "/org/freedesktop/login1/session/_31";
  const CLIENT = "/org/gnome/SessionManager/Client7";

  beforeAll(async () => {
    systemBus = await PrivateBus.start(resolve(REPO, "tests/fixtures/session/system-bus.conf"));
    logind = await DBusConnection.connect(systemBus.address);
    logind.serve("/org/freedesktop/login1", "org.freedesktop.login1.Manager", {
      GetSessionByPID: () => ({ signature: "o", body: [SESSION] }),
    });
    await logind.requestName("org.freedesktop.login1");

    const sessionBus = process.env.DBUS_SESSION_BUS_ADDRESS!;
    screensaver = await DBusConnection.connect(sessionBus);
    await screensaver.requestName("org.freedesktop.ScreenSaver");
    sessionManager = await DBusConnection.connect(sessionBus);
    // Every client gets a path of its own (GTK's accessibility bus registers too).
    let clients = 0;
    sessionManager.serve("/org/gnome/SessionManager", "org.gnome.SessionManager", {
      RegisterClient: (call) => {
        const path = call.body[0] === "dev.quillett.desktop" ? CLIENT : `${CLIENT}_${++clients}`;
        sessionManager.serve(path, "org.gnome.SessionManager.ClientPrivate", {
          EndSessionResponse: (answer) => {
            if (path === CLIENT) endSessionAnswers.push(answer.body);
          },
        });
        return { signature: "o", body: [path] };
      },
      UnregisterClient: () => {},
    });
    await sessionManager.requestName("org.gnome.SessionManager");
    home = await makeHome();
    home.env.DBUS_SYSTEM_BUS_ADDRESS = systemBus.address;
    run = await startApp(home);
    await takeOverFlush(run.driver);
  });

  afterAll(async () => {
    await run?.close();
    if (home) await endInstances(home);
    logind?.close();
    screensaver?.close();
    sessionManager?.close();
    await systemBus?.stop();
  });

  const signals: [string, () => void][] = [
    [
      "logind's PrepareForSleep(true) on the system bus",
      () =>
        logind.emit(
          "/org/freedesktop/login1",
          "org.freedesktop.login1.Manager",
          "PrepareForSleep",
          "b",
          [true],
        ),
    ],
    [
      "logind's Lock of the program's own session",
      () => logind.emit(SESSION, "org.freedesktop.login1.Session", "Lock"),
    ],
    [
      "the screensaver's ActiveChanged(true) on the session bus",
      () =>
        screensaver.emit(
          "/org/freedesktop/ScreenSaver",
          "org.freedesktop.ScreenSaver",
          "ActiveChanged",
          "b",
          [true],
        ),
    ],
    [
      "the session manager's QueryEndSession",
      () =>
        sessionManager.emit(
          CLIENT,
          "org.gnome.SessionManager.ClientPrivate",
          "QueryEndSession",
          "u",
          [0],
        ),
    ],
  ];

  it.each(signals)("%s", async (_, send) => {
    const before = await flushRequests(run.driver);
    send();
    await until("the flush request", async () => (await flushRequests(run.driver)) > before);
    // Past the pass's own limit: no second request follows, and the program keeps running.
    await sleep(2_000);
    expect(await flushRequests(run.driver)).toBe(before + 1);
    expect(alive(run.pid)).toBe(true);
  });

  it("never holds up the end of the session", () => {
    expect(endSessionAnswers).toEqual([[true, ""]]);
  });
});
