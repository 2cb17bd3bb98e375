// The settings dialog in the real program: opened from the sidebar, the dark theme reaching the
// page and the GTK window, launch at login writing the autostart entry, the data folder handed
// to the default handler, the version information on the X clipboard, and a picture of each tab
// in both themes (build/screenshots/webkit-settings-*).
import { execFile } from "node:child_process";
import { readFile, stat } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { sampleItems } from "../fixtures/sample-items";
import { forPictures, WAIT_MS } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import { endInstances, isMapped, until, windowOf } from "./support-app";
import { installStandInHandler } from "./support-opener";
import { seedVault, startEngineApp, type EngineApp, type EngineSession } from "./support-engine";
import { readPng, saveScreenshot } from "./support-engine-screens";

const run = promisify(execFile);

const TABS = ["外观", "目录", "数据", "使用排行", "窗口", "关于"];

/** Waits until the dialog's own animations (card entrances, the tab pill) have ended. */
function dialogSettled(session: EngineSession): Promise<boolean> {
  return session.waitFor(
    "the dialog's animations to end",
    "return document.getAnimations().every((a) => a.playState !== 'running' ||" +
      " !(a.effect && a.effect.target && a.effect.target.closest && a.effect.target.closest('.settings-dialog')));",
    WAIT_MS,
  );
}

async function themeVariant(window: string): Promise<string> {
  const { stdout } = await run("xprop", ["-id", window, "_GTK_THEME_VARIANT"]);
  return stdout.trim();
}

describe("the settings dialog in the program", () => {
  let home: AppHome;
  let app: EngineApp;
  let window: string;
  let opened: string;

  const session = () => app.session;
  const openTab = async (label: string) => {
    const tab = await session().elementBy(
      `the tab ${label}`,
      "return [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === arguments[0]) || null;",
      [label],
    );
    await session().click(tab);
    await session().waitFor(
      `the page title ${label}`,
      "return document.querySelector('.settings-title')?.textContent === arguments[0];",
      WAIT_MS,
      [label],
    );
  };
  const radio = (name: string) =>
    session().elementBy(
      `the choice ${name}`,
      "return [...document.querySelectorAll('[role=radio]')].find((r) => r.textContent === arguments[0] && r.offsetParent) || null;",
      [name],
    );

  const taken = async (name: string) =>
    (await session().execute<string | null>("return arguments[0].getAttribute('aria-checked');", [
      await radio(name),
    ])) === "true";

  beforeAll(async () => {
    home = await makeHome();
    opened = await installStandInHandler(home, "inode/directory");
    app = await startEngineApp(home);
    window = await until("the main window", () => windowOf(app.pid));
    await seedVault(app.session, sampleItems);
    await until("the window shown", () => isMapped(window));
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it(
    "opens from the sidebar and shows each tab in both themes, the dark one in GTK too",
    async () => {
      await session().click(await session().button("设置", ".sidebar"));
      await session().element(".settings-dialog");
      for (const theme of ["light", "dark"] as const) {
        if (theme === "dark") {
          await openTab("外观");
          await session().click(await radio("深色"));
          await session().waitFor(
            "the dark page",
            "return document.documentElement.dataset.theme === 'dark';",
          );
          await until("the dark GTK window", async () =>
            (await themeVariant(window)).includes('"dark"'),
          );
        }
        for (const label of TABS) {
          await openTab(label);
          await dialogSettled(session());
          const png = await session().screenshot();
          await saveScreenshot(`webkit-settings-${TABS.indexOf(label) + 1}-${theme}`, png);
          expect(readPng(png).width).toBeGreaterThan(600);
        }
      }
      await openTab("外观");
      await session().click(await radio("跟随系统"));
      await until(
        "the GTK window back on the system theme",
        async () => !(await themeVariant(window)).includes('"dark"'),
      );
    },
    forPictures(2 * TABS.length),
  );

  it("writes and removes the autostart entry from the window tab", async () => {
    const entry = join(home.env.XDG_CONFIG_HOME!, "autostart", "dev.quillett.desktop.desktop");
    await openTab("窗口");
    await session().click(await radio("开"));
    const text = await until("the autostart entry", () =>
      readFile(entry, "utf8").catch(() => null),
    );
    expect(text).toMatch(/^Exec=\S*quillett --hidden$/m);
    // The entry is written before the answer reaches the page, and a click on 关 while it still
    // shows as chosen changes nothing.
    await until("the choice 开 to show as taken", () => taken("开"));
    // The confirmation toast may still lie over the choice for a moment and take a click meant
    // for it, so the click is repeated until the choice shows as taken.
    await until("the choice 关 to be taken", async () => {
      if (await taken("关")) return true;
      await session()
        .click(await radio("关"))
        .catch(() => undefined);
      return null;
    });
    await until("the entry removed", () =>
      stat(entry).then(
        () => false,
        () => true,
      ),
    );
  });

  it("hands the data folder to the default handler", async () => {
    await openTab("数据");
    await session().click(await session().button("打开文件夹"));
    const address = await until("the opener's note", () =>
      readFile(opened, "utf8").catch(() => null),
    );
    expect(decodeURIComponent(address.trim())).toContain(home.dataDir);
  });

  it("copies the version information to the X clipboard", async () => {
    await openTab("关于");
    await session().click(await session().button("复制版本信息"));
    await session().button("已复制");
    const text = await until("the clipboard text", async () => {
      const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { timeout: 5_000 });
      return stdout.startsWith("Quillett ") ? stdout : null;
    });
    // The build time joins once the shell answers it.
    expect(text).toMatch(/^Quillett \S+( · \d{4}-\d\d-\d\d \d\d:\d\d)? · Mozilla\//);
  });
});
