// Screenshots of WebKitGTK's rendering, next to the Chromium ones (same items) in
// build/screenshots/: the real program's full and mini windows, and the
// component gallery in WebKitGTK's MiniBrowser. The checks stay with what a
// picture can prove (it is painted, at its size, in the theme's colours).
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { sampleItems } from "../fixtures/sample-items";
import { makeHome, type AppHome } from "./harness";
import { endInstances, geometryOf, isMapped, until, windowOf } from "./support-app";
import {
  animationsSettled,
  EngineSession,
  menuItemsReached,
  seedVault,
  startEngineApp,
  type EngineApp,
} from "./support-engine";
import {
  colourShares,
  miniBrowserPath,
  readPng,
  saveScreenshot,
  servePages,
  type PageServer,
} from "./support-engine-screens";

type Theme = "light" | "dark";

/** Page, sidebar, card and panel colours of each palette. */
const SURFACES: Record<Theme, string[]> = {
  light: ["#faf9f5", "#f2f0e8", "#ffffff", "#f6f4ee"],
  dark: ["#1c1b19", "#161513", "#262521", "#201f1c"],
};

const BODY: Record<Theme, string> = { light: "rgb(250, 249, 245)", dark: "rgb(28, 27, 25)" };

const items = sampleItems;

interface Painted {
  bg: string;
  body: string;
  viewport: [number, number];
}

const painted = (session: EngineSession) =>
  session.execute<Painted>(
    "return {" +
      "  bg: getComputedStyle(document.documentElement).getPropertyValue('--bg').trim()," +
      "  body: getComputedStyle(document.body).backgroundColor," +
      "  viewport: [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]," +
      "};",
  );

/** Saves the screenshot and checks that it shows the page at its size in the theme's surfaces. */
async function checkScreenshot(name: string, png: Buffer, size: [number, number], theme: Theme) {
  await saveScreenshot(name, png);
  const picture = readPng(png);
  expect([picture.width, picture.height]).toEqual(size);
  const shares = colourShares(picture);
  expect(SURFACES[theme]).toContain(shares[0][0]);
  // Drawn content, not an empty surface.
  expect(shares.length).toBeGreaterThan(50);
}

describe.each(["light", "dark"] as const)("the real window in %s", (theme) => {
  let home: AppHome;
  let app: EngineApp;
  let window: string;

  beforeAll(async () => {
    home = await makeHome();
    await mkdir(home.dataDir, { recursive: true, mode: 0o700 });
    await writeFile(
      join(home.dataDir, "window-state.json"),
      '{"x":120.0,"y":100.0,"width":900.0,"height":640.0}\n',
    );
    app = await startEngineApp(home);
    window = await until("the main window", () => windowOf(app.pid));
    await app.session.execute("localStorage.setItem('quillet.theme', arguments[0]); return true;", [
      theme,
    ]);
    await seedVault(app.session, items);
    await until("the window shown", () => isMapped(window));
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it("paints the full window, and a row's menu over the rows a pointer can reach", async () => {
    const { session } = app;
    await session.click(await session.button("展开 订单确认"));
    await session.waitFor("the expanded row", "return !!document.querySelector('.row-detail');");
    await animationsSettled(session);
    const page = await painted(session);
    expect(page.bg).toBe(SURFACES[theme][0]);
    expect(page.body).toBe(BODY[theme]);
    expect(page.viewport).toEqual([900, 640]);
    await checkScreenshot(
      `webkit-app-full-${theme}`,
      await session.screenshot(),
      [900, 640],
      theme,
    );

    // The row's menu lies over the rows after it: a pointer reaches every item.
    const more = await session.button("更多操作 订单确认");
    await session.click(more);
    const reached = await menuItemsReached(session, "更多操作 订单确认");
    await animationsSettled(session);
    expect(await menuItemsReached(session, "更多操作 订单确认")).toEqual(
      reached.map(([name]) => [name, true]),
    );
    expect(reached.length).toBeGreaterThan(1);
    await session.click(more);
  });

  it("paints the mini window", async () => {
    const { session } = app;
    await session.click(await session.button("迷你模式", ".toolbar"));
    await until("the mini window", async () => {
      const geometry = await geometryOf(window);
      return geometry.width === 360 && geometry.height === 440;
    });
    await session.waitFor(
      "the mini layout at its size",
      "return !!document.querySelector('.app-shell.mini .mini-row') && innerWidth === 360 && innerHeight === 440;",
    );
    await animationsSettled(session);
    await checkScreenshot(
      `webkit-app-mini-${theme}`,
      await session.screenshot(),
      [360, 440],
      theme,
    );
  });
});

describe("the component gallery in WebKitGTK", () => {
  let server: PageServer;
  let session: EngineSession;

  beforeAll(async () => {
    server = await servePages();
    session = await EngineSession.open((await makeHome()).env, miniBrowserPath());
    await session.setWindowSize(1220, 1040);
  });

  afterAll(async () => {
    await session?.close();
    await server?.close();
  });

  it.each(["light", "dark"] as const)("renders the gallery in %s", async (theme) => {
    await session.navigate(`${server.origin}/__pages/gallery/?theme=${theme}`);
    await session.waitFor(
      "the gallery",
      "return !!document.querySelector('.gallery .gallery-row');",
    );
    await animationsSettled(session);
    const page = await painted(session);
    expect(page.bg).toBe(SURFACES[theme][0]);
    expect(page.body).toBe(BODY[theme]);

    // The page is taller than the window: one picture per screenful.
    const [, viewportHeight] = page.viewport;
    const pageHeight = await session.execute<number>(
      "return document.documentElement.scrollHeight;",
    );
    for (let part = 0; part * viewportHeight < pageHeight; part++) {
      await session.execute("window.scrollTo(0, arguments[0]); return true;", [
        part * viewportHeight,
      ]);
      await animationsSettled(session);
      await saveScreenshot(`webkit-gallery-${theme}-${part + 1}`, await session.screenshot());
    }
  });
});
