// The account page in the real program, in the smallest full window: a password copied from the
// list reaches the X clipboard, a login's website link reaches the default web handler through the
// shell's opener, pictures of the list and the editors in both themes
// (build/screenshots/webkit-account-*), and what the X pointer reaches of the last row's menu
// and of the last phrase row once opened.
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import type { ListRecord } from "../../page/crypto/listStore";
import { KEY_ACCOUNT_ITEMS } from "../../page/storage/storageKeys";
import type { VaultItem } from "../../page/vault/types";
import { sampleItems } from "../fixtures/sample-items";
import { forPictures, WAIT_MS } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import { endInstances, isMapped, until, windowOf } from "./support-app";
import {
  animationsSettled,
  centreOf,
  menuItemsReached,
  pointerClick,
  reloadPage,
  seedVault,
  startEngineApp,
  storeRecords,
  viewportOrigin,
  type EngineApp,
  type EngineSession,
  type Rect,
} from "./support-engine";
import { readPng, saveScreenshot } from "./support-engine-screens";

const run = promisify(execFile);
const NOW = Date.now();

const ACCOUNT_ITEMS = [
  {
    type: "login",
    id: "shop",
    name: "Shopify 后台",
    url: "https://admin.shop.example.com/login",
    username: "owner@shop.example.com",
    password: "Tq7#mZ2p-Lk9",
    note: "",
    createdAt: NOW,
    updatedAt: NOW,
  },
  {
    type: "login",
    id: "code",
    name: "Code",
    url: "https://github.com/login",
    username: "dev@mail.cn",
    password: "another-pass",
    note: "",
    createdAt: NOW,
    updatedAt: NOW,
  },
  {
    type: "apikey",
    id: "ai",
    name: "客服 AI 接口",
    service: "OpenAI",
    key: "sk-test-0000000000001234",
    secret: "",
    endpoint: "https://api.example.com",
    expires: "",
    createdAt: NOW,
    updatedAt: NOW,
  },
];

/** Ten logins, each of a site of its own: a list taller than the window. */
const TEN_LOGINS = Array.from({ length: 10 }, (_, i) => ({
  ...ACCOUNT_ITEMS[1],
  id: "login-" + i,
  name: "Login " + i,
  url: `https://shop${i}.test/login`,
}));

/** More phrase rows than the window shows. */
const LONG_LIST: VaultItem[] = Array.from({ length: 30 }, (_, i) => ({
  id: "row-" + i,
  kind: "snippet",
  label: "Row " + i,
  secret: "Thanks for your order, we ship it today. ".repeat(3),
  folder: "询盘接待",
}));

/** Scrolls the list (the first element matching `css`) to its end. */
const scrollToEnd = (session: EngineSession, css: string) =>
  session.execute(
    "const list = document.querySelector(arguments[0]);" +
      "list.scrollTop = list.scrollHeight;" +
      "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));",
    [css],
  );

/** The box of the element that `script` returns, in CSS pixels of the viewport. */
const boxOf = (session: EngineSession, what: string, script: string) =>
  session.waitFor<Rect>(
    what,
    "const el = (() => {" +
      script +
      "})();" +
      "if (!el) return null;" +
      "const r = el.getBoundingClientRect();" +
      "return { x: r.x, y: r.y, width: r.width, height: r.height };",
  );

/** The account item store's stored text for `items` under `deviceKey`. */
async function accountStoreText(
  deviceKey: string,
  items: ListRecord[] = ACCOUNT_ITEMS,
): Promise<string> {
  const values = new Map<string, string>();
  const memory = {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    removeItem: (key: string) => void values.delete(key),
  } as unknown as Storage;
  await openAccountItemStore(deviceKey, memory).replaceAll(items);
  return values.get(KEY_ACCOUNT_ITEMS)!;
}

/** A default web handler that notes each address it is given in opened-urls.txt. */
async function installWebOpener(home: AppHome): Promise<string> {
  const opened = join(home.root, "opened-urls.txt");
  const script = join(home.root, "web-opener.sh");
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o700 });
  const applications = join(home.env.XDG_DATA_HOME!, "applications");
  await mkdir(applications, { recursive: true });
  await writeFile(
    join(applications, "quillett-test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${script} %u\nNoDisplay=true\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  await mkdir(home.env.XDG_CONFIG_HOME!, { recursive: true });
  await writeFile(
    join(home.env.XDG_CONFIG_HOME!, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=quillett-test-browser.desktop\n" +
      "x-scheme-handler/https=quillett-test-browser.desktop\n",
  );
  return opened;
}

describe("the account page in the program", () => {
  let home: AppHome;
  let app: EngineApp;
  let opened: string;
  let deviceKey: string;
  let window: string;
  const session = () => app.session;

  /** Stores the account entries and the theme, reloads, and opens the account page. */
  const openAccounts = async (theme: "light" | "dark", items: ListRecord[] = ACCOUNT_ITEMS) => {
    await storeRecords(session(), {
      [KEY_ACCOUNT_ITEMS]: await accountStoreText(deviceKey, items),
      "quillet.vault.samples.v2": "1",
      "quillet.theme": theme,
    });
    await reloadPage(session());
    await session().click(await session().button("账号", ".kind-switch"));
    await session().waitFor(
      "the account rows",
      "return document.querySelectorAll('.account-row').length === arguments[0];",
      WAIT_MS,
      [items.length],
    );
  };
  const openRow = async (title: string) => {
    await session().click(await session().button("更多操作 " + title));
    await session().click(await session().button("打开 / 修改"));
    await session().button("‹ 返回列表");
  };
  const backToList = async () => {
    await session().click(await session().button("‹ 返回列表"));
    await session().element(".account-row");
  };
  const picture = async (name: string) => {
    await animationsSettled(session());
    const png = await session().screenshot();
    await saveScreenshot(name, png);
    expect(readPng(png).width).toBeGreaterThan(600);
  };

  beforeAll(async () => {
    home = await makeHome();
    opened = await installWebOpener(home);
    // The smallest full window.
    await mkdir(home.dataDir, { recursive: true, mode: 0o700 });
    await writeFile(
      join(home.dataDir, "window-state.json"),
      '{"x":120.0,"y":100.0,"width":680.0,"height":620.0}\n',
    );
    app = await startEngineApp(home);
    window = await until("the main window", () => windowOf(app.pid));
    deviceKey = await seedVault(app.session, sampleItems);
    await until("the window shown", () => isMapped(window));
    await openAccounts("light");
  });

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  it("copies a password from the list to the X clipboard", async () => {
    await session().click(
      await session().button("复制密码", ".account-row[data-target='login:shop']"),
    );
    const text = await until("the clipboard text", async () => {
      const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { timeout: 5_000 });
      return stdout === "Tq7#mZ2p-Lk9" ? stdout : null;
    });
    expect(text).toBe("Tq7#mZ2p-Lk9");
  });

  it("hands a login's website to the default web handler", async () => {
    await openRow("Shopify 后台");
    const link = await session().elementBy(
      "the website link",
      "return [...document.querySelectorAll('a')].find((a) => a.textContent === 'admin.shop.example.com/login') || null;",
    );
    await session().click(link);
    const address = await until("the opener's note", () =>
      readFile(opened, "utf8").catch(() => null),
    );
    expect(address.trim()).toBe("https://admin.shop.example.com/login");
    await backToList();
  });

  it(
    "paints the list, the login form and the API-key form in both themes",
    async () => {
      for (const theme of ["light", "dark"] as const) {
        if (theme === "dark") await openAccounts("dark");
        await picture(`webkit-account-list-${theme}`);
        await openRow("Shopify 后台");
        await session().click(await session().button("修改", ".account-page"));
        await picture(`webkit-account-login-form-${theme}`);
        await backToList();
        await openRow("客服 AI 接口");
        await session().click(await session().button("修改", ".account-page"));
        await picture(`webkit-account-apikey-form-${theme}`);
        await backToList();
      }
    },
    forPictures(6),
  );

  it("reaches every item of the last row's menu with the pointer, and presses one", async () => {
    await openAccounts("light", TEN_LOGINS);
    expect(await session().execute<number[]>("return [innerWidth, innerHeight];")).toEqual([
      680, 620,
    ]);
    await scrollToEnd(session(), ".account-page");
    const title = await session().execute<string>(
      "return [...document.querySelectorAll('.account-row .vault-entry-title')].pop().textContent;",
    );
    const origin = await viewportOrigin(session(), window);
    const label = "更多操作 " + title;
    const more = await boxOf(
      session(),
      "the last row's more button",
      "return [...document.querySelectorAll('.account-row')].pop()" +
        ".querySelector('[aria-haspopup=menu]');",
    );
    await pointerClick(origin, centreOf(more));
    await menuItemsReached(session(), label);
    await animationsSettled(session());
    expect(await menuItemsReached(session(), label)).toEqual(
      ["打开 / 修改", "收藏", "改归类", "移到回收站"].map((name) => [name, true]),
    );
    const trash = await boxOf(
      session(),
      "移到回收站",
      "return [...document.querySelectorAll('[role=menuitem]')].find((b) => b.textContent === '移到回收站');",
    );
    await pointerClick(origin, centreOf(trash));
    await session().waitFor(
      "the row gone",
      "return document.querySelectorAll('.account-row').length === 9 &&" +
        " !document.querySelector('[role=menu]');",
    );
  });

  it("shows the whole of the last phrase row opened after a scroll, its copy under the pointer", async () => {
    await seedVault(session(), LONG_LIST);
    await session().click(await session().button("话术", ".kind-switch"));
    await session().waitFor(
      "the rows",
      "return document.querySelectorAll('.native-row').length > 10;",
    );
    await animationsSettled(session());
    await scrollToEnd(session(), ".list-frame > .native-list");
    const origin = await viewportOrigin(session(), window);
    await pointerClick(origin, centreOf(await session().rect("[aria-label='展开 Row 29']")));
    await session().waitFor(
      "the opened row",
      "return !!document.querySelector('.native-row.selected .row-detail');",
    );
    await animationsSettled(session());
    expect(
      await session().execute(
        "const list = document.querySelector('.list-frame > .native-list').getBoundingClientRect();" +
          "const row = document.querySelector('.native-row.selected').getBoundingClientRect();" +
          "const copy = document.querySelector('.native-row.selected .copy-main');" +
          "const box = copy.getBoundingClientRect();" +
          "const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);" +
          "return { inList: row.top >= list.top && row.bottom <= list.bottom," +
          "  copyReached: !!hit && copy.contains(hit) };",
      ),
    ).toEqual({ inList: true, copyReached: true });
  });
});
