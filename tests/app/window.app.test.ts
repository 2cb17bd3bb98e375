import { execFile } from "node:child_process";
import { chmod, mkdir, readFile, stat, symlink, truncate, writeFile } from "node:fs/promises";
import { promisify } from "node:util";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { makeHome, REPO, runDirect, type AppHome } from "./harness";
import {
  activeWindow,
  countEvents,
  endInstances,
  geometryOf,
  instancesOf,
  isMapped,
  moveWindow,
  requestRelaunch,
  seen,
  sizeHints,
  sleep,
  startApp,
  until,
  windowOf,
  windowIconSizes,
  wmState,
  type AppRun,
  type Geometry,
} from "./support-app";
import { StartupListener } from "./support-startup";
import type { WebDriver } from "./webdriver";

const ABOVE = "_NET_WM_STATE_ABOVE";
const MAXIMIZED = ["_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"];

const setMode = (driver: WebDriver, mode: string) =>
  driver.execute(`quilletDesktop.setWindowMode(${JSON.stringify(mode)}); return true;`);
const modeOf = (driver: WebDriver) =>
  driver.execute<string>("return __quilletShell.invoke('get_window_mode');");

async function isMini(window: string): Promise<boolean> {
  const geometry = await geometryOf(window);
  const hints = await sizeHints(window);
  return (
    geometry.width === 360 &&
    geometry.height === 440 &&
    (await wmState(window)).includes(ABOVE) &&
    JSON.stringify(hints) === JSON.stringify({ min: [360, 440], max: [360, 440] })
  );
}

async function isFull(window: string): Promise<boolean> {
  const geometry = await geometryOf(window);
  const hints = await sizeHints(window);
  return (
    geometry.width >= 680 &&
    geometry.height >= 620 &&
    !(await wmState(window)).includes(ABOVE) &&
    hints.max === undefined &&
    JSON.stringify(hints.min) === JSON.stringify([680, 620])
  );
}

const sameGeometry = (a: Geometry, b: Geometry) => JSON.stringify(a) === JSON.stringify(b);

describe("mini and full modes", () => {
  let home: AppHome;
  let run: AppRun;
  let window: string;

  beforeAll(async () => {
    home = await makeHome();
    run = await startApp(home);
    window = await until("the main window", () => windowOf(run.pid));
    await until("the window shown", () => isMapped(window));
  });

  afterAll(async () => {
    await run?.close();
    if (home) await endInstances(home);
  });

  it("carries the window icon in every embedded size, in the full and the mini window", async () => {
    const { iconSizes } = JSON.parse(await readFile(join(REPO, "config/app.json"), "utf8")) as {
      iconSizes: number[];
    };
    const expected = [...iconSizes].sort((a, b) => a - b).map((size) => `${size}x${size}`);
    expect(await windowIconSizes(window)).toEqual(expected);
    await setMode(run.driver, "mini");
    await until("the mini window", () => isMini(window));
    expect(await windowIconSizes(window)).toEqual(expected);
    await setMode(run.driver, "full");
    await until("the full window", () => isFull(window));
  });

  it("keeps the mini window on top at a fixed 360 × 440", async () => {
    await setMode(run.driver, "mini");
    await until("the mini window", () => isMini(window));
    expect(await modeOf(run.driver)).toBe("mini");
  });

  it("brings the full window back at its normal bounds after maximized → mini → full", async () => {
    await setMode(run.driver, "full");
    await until("the full window", () => isFull(window));
    // Settled: the same bounds twice, a moment apart.
    let normal = await geometryOf(window);
    await until("steady bounds", async () => {
      await sleep(300);
      const now = await geometryOf(window);
      const steady = sameGeometry(now, normal);
      normal = now;
      return steady;
    });

    await run.driver.execute("return __quilletShell.invoke('plugin:window|toggle_maximize');");
    await until("the window maximized", async () => {
      const state = await wmState(window);
      return MAXIMIZED.every((atom) => state.includes(atom));
    });

    await setMode(run.driver, "mini");
    // The window manager may publish the dropped maximized state after the new geometry.
    await until(
      "the mini window, no longer maximized",
      async () => (await isMini(window)) && !(await wmState(window)).includes(MAXIMIZED[0]),
    );

    await setMode(run.driver, "full");
    await until("the full window at its normal bounds", async () => {
      const state = await wmState(window);
      return (
        (await isFull(window)) &&
        !MAXIMIZED.some((atom) => state.includes(atom)) &&
        sameGeometry(await geometryOf(window), normal)
      );
    });
    expect(await modeOf(run.driver)).toBe("full");
  });

  it("opens the mini window where it was last moved to", async () => {
    await setMode(run.driver, "mini");
    await until("the mini window", () => isMini(window));
    await moveWindow(window, 150, 120);
    const moved = await until("the mini window moved", async () => {
      const geometry = await geometryOf(window);
      return Math.abs(geometry.x - 150) < 40 && Math.abs(geometry.y - 120) < 60 && geometry;
    });
    // The X server has moved the frame; the program keeps the place it last
    // heard of from its toolkit, which the page's screenX/screenY report.
    await until("the program told of the move", async () => {
      const [x, y] = await run.driver.execute<number[]>("return [screenX, screenY];");
      return x === 150 && y === 120;
    });
    await setMode(run.driver, "full");
    await until("the full window", () => isFull(window));
    expect(await readFile(join(home.dataDir, "mini-window-state.json"), "utf8")).toBe(
      '{"x":150.0,"y":120.0}\n',
    );

    await setMode(run.driver, "mini");
    await until("the mini window at its last place", async () => {
      return (await isMini(window)) && sameGeometry(await geometryOf(window), moved);
    });
  });
});

describe("placement across a restart", () => {
  let home: AppHome;

  afterAll(async () => {
    if (home) await endInstances(home);
  });

  it("saves where the window was moved and opens there next time", async () => {
    home = await makeHome();
    const placement = join(home.dataDir, "window-state.json");
    const first = await startApp(home);
    let moved: Geometry;
    try {
      const window = await until("the main window", () => windowOf(first.pid));
      await until("the window shown", () => isMapped(window));
      await moveWindow(window, 240, 170);
      moved = await until("the window moved", async () => {
        const geometry = await geometryOf(window);
        return Math.abs(geometry.x - 240) < 40 && Math.abs(geometry.y - 170) < 60 && geometry;
      });
      const saved = await until("the placement saved", async () => {
        const text = await readFile(placement, "utf8").catch(() => "");
        const bounds = text ? (JSON.parse(text) as Geometry) : null;
        return bounds && bounds.x === 240 && bounds.y === 170 ? text : null;
      });
      expect(saved).toBe('{"x":240.0,"y":170.0,"width":680.0,"height":620.0}\n');
      expect((await stat(placement)).mode & 0o777).toBe(0o600);
      process.kill(first.pid, "SIGTERM");
      expect(await first.exitCode()).toBe(0);
    } finally {
      await first.close();
    }

    const second = await startApp(home);
    try {
      const window = await until("the main window", () => windowOf(second.pid));
      await until("the window shown at its saved place", async () => {
        return (await isMapped(window)) && sameGeometry(await geometryOf(window), moved);
      });
    } finally {
      await second.close();
      await endInstances(home);
    }
  });

  it("keeps the full window's placement when the program ends in mini mode", async () => {
    home = await makeHome();
    const placement = join(home.dataDir, "window-state.json");
    const first = await startApp(home);
    let full: Geometry;
    try {
      const window = await until("the main window", () => windowOf(first.pid));
      await until("the window shown", () => isMapped(window));
      await moveWindow(window, 260, 190);
      await until("the placement saved", async () =>
        (await readFile(placement, "utf8").catch(() => "")).startsWith('{"x":260.0,"y":190.0,'),
      );
      full = await geometryOf(window);
      await setMode(first.driver, "mini");
      await until("the mini window", () => isMini(window));
      process.kill(first.pid, "SIGTERM");
      expect(await first.exitCode()).toBe(0);
      expect(await readFile(placement, "utf8")).toBe(
        '{"x":260.0,"y":190.0,"width":680.0,"height":620.0}\n',
      );
      expect(await readFile(join(home.dataDir, "mini-window-state.json"), "utf8")).toMatch(
        /^\{"x":-?\d+(\.\d+)?,"y":-?\d+(\.\d+)?\}\n$/,
      );
    } finally {
      await first.close();
    }

    const second = await startApp(home);
    try {
      const window = await until("the main window", () => windowOf(second.pid));
      await until("the full window at its saved place", async () => {
        return (
          (await isMapped(window)) &&
          (await isFull(window)) &&
          sameGeometry(await geometryOf(window), full)
        );
      });
      expect(await modeOf(second.driver)).toBe("full");
    } finally {
      await second.close();
      await endInstances(home);
    }
  });
});

const STATE_FILES = ["window-state.json", "mini-window-state.json", "ai-key.json"];
const mkfifo = async (path: string) => {
  await promisify(execFile)("mkfifo", ["-m", "600", path]);
};

// What a file the program reads at start, on the switch to mini and on an AI status may be instead
// of its own small JSON file: each is planted at all three.
const PLANTED: [string, (path: string, outside: string) => Promise<void>][] = [
  ["a pipe nobody writes to", (path) => mkfifo(path)],
  ["a folder", (path) => mkdir(path)],
  ["a sparse file of 1 GiB", (path) => writeFile(path, "").then(() => truncate(path, 2 ** 30))],
  [
    "a link to a pipe outside the data folder",
    async (path, outside) => {
      const pipe = join(outside, `${path.split("/").pop()}.pipe`);
      await mkfifo(pipe);
      await symlink(pipe, path);
    },
  ],
];

describe("state files that are not the program's small files", () => {
  let home: AppHome | undefined;

  afterAll(async () => {
    if (home) await endInstances(home);
  });

  async function comesUpWith(plant: (path: string, outside: string) => Promise<void>) {
    home = await makeHome();
    await mkdir(home.dataDir, { recursive: true });
    for (const name of STATE_FILES) await plant(join(home.dataDir, name), home.root);
    const run = await startApp(home);
    try {
      const window = await until("the main window", () => windowOf(run.pid));
      await until("the window shown", () => isMapped(window));
      await setMode(run.driver, "mini");
      await until("the mini window", () => isMini(window));
      expect(await run.driver.execute("return quilletDesktop.aiStatus();")).toEqual({
        hasKey: false,
        origin: "",
      });
    } finally {
      await run.close();
      await endInstances(home);
    }
  }

  it.each(PLANTED)(
    "with %s at each, the window comes up, turns mini and AI status answers",
    async (_, plant) => comesUpWith(plant),
  );

  it.skipIf(process.getuid?.() === 0)(
    "with a file it may not read at each, the same (skipped as root, who reads any file)",
    async () =>
      comesUpWith(async (path) => {
        await writeFile(path, '{"x":1,"y":2,"width":900,"height":700}');
        await chmod(path, 0);
      }),
  );
});

describe("a second launch", () => {
  let home: AppHome;
  let run: AppRun;

  beforeAll(async () => {
    home = await makeHome();
    run = await startApp(home, ["--hidden"]);
  });

  afterAll(async () => {
    await run?.close();
    if (home) await endInstances(home);
  });

  it("summons a hidden mini window as the full window, focused, with the search asked for", async () => {
    const window = await until("the main window", () => windowOf(run.pid));
    await setMode(run.driver, "mini");
    await until("mini mode", async () => (await modeOf(run.driver)) === "mini");
    expect(await isMapped(window)).toBe(false);
    await countEvents(run.driver, "quillet:focus-search");

    const listener = await StartupListener.start();
    try {
      // The launch's startup ID comes along, and the window that maps ends its feedback.
      const id = `quillett-test-${process.pid}-hidden_TIME0`;
      const env = { DESKTOP_STARTUP_ID: id };
      expect(await runDirect(home, ["--hidden"], { env })).toMatchObject({ code: 0, signal: null });
      await until("the full window shown and focused", async () => {
        return (
          (await isMapped(window)) && (await isFull(window)) && (await activeWindow()) === window
        );
      });
      expect(await modeOf(run.driver)).toBe("full");
      expect(await seen(run.driver, "quillet:focus-search")).toBeGreaterThan(0);
      await listener.removed(id);
    } finally {
      listener.close();
    }
  });

  it("ends the launch feedback of a second start while the window is on screen", async () => {
    const listener = await StartupListener.start();
    try {
      const id = `quillett-test-${process.pid}-second_TIME0`;
      const exit = await runDirect(home, [], { env: { DESKTOP_STARTUP_ID: id } });
      expect(exit).toMatchObject({ code: 0, signal: null });
      await listener.removed(id);
    } finally {
      listener.close();
    }
  });
});

describe("launch at login", () => {
  let home: AppHome;
  let run: AppRun;

  beforeAll(async () => {
    home = await makeHome();
    run = await startApp(home, ["--hidden"]);
  });

  afterAll(async () => {
    await run?.close();
    if (home) await endInstances(home);
  });

  it("writes, reads and removes the autostart entry that starts the program hidden", async () => {
    const entry = join(home.env.XDG_CONFIG_HOME!, "autostart", "dev.quillett.desktop.desktop");
    const call = (script: string) => run.driver.execute<boolean>(`return ${script};`);

    expect(await call("quilletDesktop.getLaunchAtLogin()")).toBe(false);
    expect(await call("quilletDesktop.setLaunchAtLogin(true)")).toBe(true);
    const text = await readFile(entry, "utf8");
    expect(text).toContain("[Desktop Entry]");
    expect(text).toMatch(/^Exec=\S*quillett --hidden$/m);
    // The command users start, not the application it execs.
    expect(text).not.toContain("/libexec/");
    expect(await call("quilletDesktop.getLaunchAtLogin()")).toBe(true);

    expect(await call("quilletDesktop.setLaunchAtLogin(false)")).toBe(false);
    await expect(stat(entry)).rejects.toThrow();
    expect(await call("quilletDesktop.getLaunchAtLogin()")).toBe(false);
  });
});

describe("relaunch of a start at login", () => {
  let home: AppHome;

  afterAll(async () => {
    if (home) await endInstances(home);
  });

  it("starts a new process that keeps its window hidden", async () => {
    home = await makeHome();
    const run = await startApp(home, ["--hidden"]);
    try {
      await requestRelaunch(run.driver);
      const next = await until("the new process", async () => {
        const found = await instancesOf(home);
        return found.length === 1 && found[0] !== run.pid ? found[0] : null;
      });
      const window = await until("the new process's window", () => windowOf(next));
      // Past the fallback show of a normal start, the window has never been mapped.
      const watchUntil = Date.now() + 5_500;
      while (Date.now() < watchUntil) {
        expect(await isMapped(window)).toBe(false);
        await sleep(200);
      }
    } finally {
      await run.close();
    }
  });
});
