// A copy from the mini window in the real program: the text reaches the X
// clipboard, and a mini window that the tray opened hides itself a moment later
// (iconifies, where no notification-area host would show a way back).
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { VaultItem } from "../../page/vault/types";
import { WAIT_MS } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import {
  endInstances,
  isMapped,
  isWithdrawn,
  sleep,
  until,
  windowManagerState,
  windowOf,
} from "./support-app";
import {
  pointerPress,
  seedVault,
  startEngineApp,
  storeRecords,
  type ElementRef,
  type EngineApp,
  type EngineSession,
} from "./support-engine";
import { WatcherStandIn, type TrayItem } from "./support-tray";

const run = promisify(execFile);

async function clipboardText(): Promise<string> {
  const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { timeout: 5_000 });
  return stdout;
}

const items: VaultItem[] = [
  {
    id: "greeting",
    kind: "snippet",
    label: "Greeting",
    secret: "Hi [Name], thanks for writing in!",
    folder: "询盘接待",
  },
  {
    id: "closing",
    kind: "snippet",
    label: "Closing",
    secret: "Glad I could help today.",
    folder: "询盘接待",
  },
];

/** The mini window's row titled `title`, waited for. */
function miniRow(session: EngineSession, title: string): Promise<ElementRef> {
  return session.elementBy(
    `the mini row ${title}`,
    "return [...document.querySelectorAll('.mini-row')].find((row) =>" +
      " row.querySelector('.mini-row-title').textContent === arguments[0]) || null;",
    [title],
  );
}

describe("copying from the mini window", () => {
  let watcher: WatcherStandIn;
  let home: AppHome;
  let app: EngineApp;
  let tray: TrayItem;
  let window: string;

  const miniShown = async () =>
    (await isMapped(window)) &&
    (await app.session.execute<boolean>(
      "return !!document.querySelector('.app-shell.mini .mini-row');",
    ));

  /** Presses the mini row titled `title`; resolves with the time just before the press. */
  const pressRow = async (title: string) => {
    const row = await miniRow(app.session, title);
    const pressed = Date.now();
    await app.session.click(row);
    return pressed;
  };

  beforeAll(async () => {
    watcher = await WatcherStandIn.start();
    home = await makeHome();
    app = await startEngineApp(home, ["--hidden"]);
    await seedVault(app.session, items);
    tray = await watcher.itemOf(app.pid);
    window = await until("the main window", () => windowOf(app.pid));
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
    watcher?.close();
  });

  it("puts the stored text on the clipboard and hides the tray's mini window after the copy", async () => {
    await tray.activate();
    await until("the mini window", miniShown);

    const pressed = await pressRow("Greeting");
    // Copied as stored: the mini window fills no placeholders.
    await until("the text on the clipboard", async () => {
      return (await clipboardText()) === "Hi [Name], thanks for writing in!";
    });
    await until("the window hidden", () => isWithdrawn(window), WAIT_MS);
    // The shell waits about 1.2 s after the copy before it hides the window.
    expect(Date.now() - pressed).toBeGreaterThanOrEqual(1_000);
    // The program still owns the clipboard while hidden.
    expect(await clipboardText()).toBe("Hi [Name], thanks for writing in!");
  });

  it("keeps a mini window that the page switched to open after a copy", async () => {
    await tray.click("打开 Quillett");
    await until("the full window", async () => {
      return (
        (await isMapped(window)) &&
        (await app.session.execute<boolean>("return !!document.querySelector('.app-shell.full');"))
      );
    });
    await app.session.click(await app.session.button("迷你模式", ".toolbar"));
    await until("the mini window", miniShown);

    await pressRow("Closing");
    await until("the text on the clipboard", async () => {
      return (await clipboardText()) === "Glad I could help today.";
    });
    // Well past the hide delay of a tray-opened window.
    await sleep(2_500);
    expect(await isMapped(window)).toBe(true);
  });
});

describe("copying from the mini window without a notification-area host", () => {
  let home: AppHome;
  let app: EngineApp;

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it("iconifies the window after the copy with 总是收起, since nothing would bring a hidden one back", async () => {
    home = await makeHome();
    app = await startEngineApp(home);
    await storeRecords(app.session, { "quillet.mini-hide-policy": "always" });
    await seedVault(app.session, items);
    const window = await until("the main window", () => windowOf(app.pid));
    await until("the window on screen", () => isMapped(window));

    await pointerPress(app.session, window, await app.session.button("迷你模式", ".toolbar"));
    await until("the mini window", async () =>
      app.session.execute<boolean>("return !!document.querySelector('.app-shell.mini .mini-row');"),
    );
    await pointerPress(app.session, window, await miniRow(app.session, "Greeting"));
    await until("the text on the clipboard", async () => {
      return (await clipboardText()) === "Hi [Name], thanks for writing in!";
    });
    await until(
      "the window iconic to the window manager",
      async () => /window state: Iconic/.test(await windowManagerState(window)),
      WAIT_MS,
    );
    expect(await isMapped(window)).toBe(false);
  });
});
