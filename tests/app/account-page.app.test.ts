// The account page in the real program: a password copied from the list reaches the X clipboard,
// a login's website link reaches the default web handler through the shell's opener, and
// pictures of the list and the editors in both themes (build/screenshots/webkit-account-*).
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import { KEY_ACCOUNT_ITEMS } from "../../page/storage/storageKeys";
import { sampleItems } from "../fixtures/sample-items";
import { forPictures, WAIT_MS } from "./deadlines";
import { makeHome, type AppHome } from "./harness";
import { endInstances, isMapped, until, windowOf } from "./support-app";
import {
  animationsSettled,
  reloadPage,
  seedVault,
  startEngineApp,
  storeRecords,
  type EngineApp,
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

/** The account item store's stored text for `items` under `deviceKey`. */
async function accountStoreText(deviceKey: string): Promise<string> {
  const values = new Map<string, string>();
  const memory = {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    removeItem: (key: string) => void values.delete(key),
  } as unknown as Storage;
  await openAccountItemStore(deviceKey, memory).replaceAll(ACCOUNT_ITEMS);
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
  const session = () => app.session;

  /** Stores the account entries and the theme, reloads, and opens the account page. */
  const openAccounts = async (theme: "light" | "dark") => {
    await storeRecords(session(), {
      [KEY_ACCOUNT_ITEMS]: await accountStoreText(deviceKey),
      "quillet.vault.samples.v2": "1",
      "quillet.theme": theme,
    });
    await reloadPage(session());
    await session().click(await session().button("账号", ".kind-switch"));
    await session().waitFor(
      "the account rows",
      "return document.querySelectorAll('.account-row').length === arguments[0];",
      WAIT_MS,
      [ACCOUNT_ITEMS.length],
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
    app = await startEngineApp(home);
    const window = await until("the main window", () => windowOf(app.pid));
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
});
