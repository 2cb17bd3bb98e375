// The account password and the daily backups in the real window: switching the password on
// leaves no file under backups/ whose account stores open with the device key that every daily
// file carries, and after a restart a restore of a day is refused without the account password
// and, given it, brings back a locked account page and leaves today's daily file as it was.
import { readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";

import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import { MemoryStorage } from "../../page/storage/testing/memoryStorage";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_DEVICE_KEY,
} from "../../page/storage/storageKeys";
import { makeHome, type AppHome } from "./harness";
import { endInstances, until } from "./support-app";
import {
  startEngineApp,
  type ElementRef,
  type EngineApp,
  type EngineSession,
} from "./support-engine";
import { inputLabelled, lockScreen, openDataTab } from "./support-lock";

const PASSWORD = "账号页的密码-2026";
const OLDER_DAY = "quillet-auto-2020-01-02.json";
const login = { type: "login", id: "login-1", name: "Seeded shop", password: "pw" };

interface DailyFile {
  payload: { localStorage: Record<string, string> };
}

const two = (n: number) => String(n).padStart(2, "0");
const todayName = () => {
  const now = new Date();
  return `quillet-auto-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}.json`;
};

/** The account items the file's stores give with the key text, or the read's failure. */
async function itemsIn(file: DailyFile, keyText: string): Promise<unknown> {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(file.payload.localStorage)) {
    storage.setItem(key, value);
  }
  return openAccountItemStore(keyText, storage)
    .list()
    .catch((failure: Error) => failure.message);
}

async function chooseOlderDay(session: EngineSession): Promise<void> {
  await session.click(await session.button("选择…", ".settings-dialog"));
  const day = await session.elementBy(
    "the older day",
    "return [...document.querySelectorAll('.auto-backup-days button')]" +
      "  .find((b) => !b.disabled && b.textContent.startsWith('1月2日')) || null;",
  );
  await session.click(day);
  await session.click(await session.button("确认替换", ".backup-dialog"));
  await session.elementBy(
    "the account password step",
    "return [...document.querySelectorAll('.backup-dialog h2')]" +
      "  .find((h) => h.textContent === '账号页已上锁') || null;",
  );
}

const alertText = (session: EngineSession, text: string) =>
  session.waitFor(
    `the message ${text}`,
    "return document.querySelector('.backup-dialog [role=alert]')?.textContent === arguments[0];",
    60_000,
    [text],
  );

describe("the account password over the daily backups", () => {
  let home: AppHome;
  let app: EngineApp | undefined;

  afterAll(async () => {
    await app?.close();
    if (home) await endInstances(home);
  });

  const quit = async () => {
    process.kill(app!.pid, "SIGTERM");
    expect(await app!.exitCode()).toBe(0);
    await app!.close();
    app = undefined;
  };

  it("rewrites every day's account part at switch-on and asks for it before a restore", async () => {
    home = await makeHome();
    const backups = join(home.dataDir, "backups");
    const today = todayName();
    app = await startEngineApp(home);
    const session = app.session;

    // The first attempt runs 8 s after start; its file carries the device key as text.
    await until(
      "today's daily backup",
      async () => (await readdir(backups).catch(() => [] as string[])).includes(today),
      60_000,
    );
    const first = JSON.parse(await readFile(join(backups, today), "utf8")) as DailyFile;
    const deviceKey = first.payload.localStorage[KEY_DEVICE_KEY];
    const seeded = new MemoryStorage();
    await openAccountItemStore(deviceKey, seeded).replaceAll([login]);
    const items = seeded.getItem(KEY_ACCOUNT_ITEMS)!;
    await session.execute("localStorage.setItem(arguments[0], arguments[1]); return true;", [
      KEY_ACCOUNT_ITEMS,
      items,
    ]);
    // Both days as the attempts would have saved them with the login in the area.
    first.payload.localStorage[KEY_ACCOUNT_ITEMS] = items;
    for (const name of [today, OLDER_DAY]) {
      await writeFile(join(backups, name), JSON.stringify(first), { mode: 0o600 });
    }
    expect(await itemsIn(first, deviceKey)).toEqual([login]);

    await openDataTab(session);
    await session.click(await session.button("设置…", ".settings-dialog"));
    await session.type(await inputLabelled(session, "新密码（至少 8 位）"), PASSWORD);
    await session.type(await inputLabelled(session, "再输入一次"), PASSWORD);
    await session.click(await session.button("保存", ".account-lock-panel"));
    const saved = await session.waitFor<ElementRef>(
      "the recovery code",
      "return document.querySelector('.account-lock-settings input[type=checkbox]');",
      120_000,
    );
    const names = (await readdir(backups)).filter((name) => name.endsWith(".json"));
    expect(names.sort()).toEqual([OLDER_DAY, today]);
    for (const name of names) {
      const file = JSON.parse(await readFile(join(backups, name), "utf8")) as DailyFile;
      expect(await itemsIn(file, deviceKey)).toBe("保险箱数据无法读取，数据没有改动");
      expect(file.payload.localStorage[KEY_ACCOUNT_LOCK]).toContain('"version":2');
    }
    await session.click(saved);
    await session.click(await session.button("完成", ".account-lock-settings"));
    await quit();

    // The older day as earlier builds sealed it: its lock record still owing the re-seal.
    const older = JSON.parse(await readFile(join(backups, OLDER_DAY), "utf8")) as DailyFile;
    const { resealOwed: _owed, ...olderLock } = JSON.parse(
      older.payload.localStorage[KEY_ACCOUNT_LOCK],
    ) as Record<string, unknown>;
    older.payload.localStorage[KEY_ACCOUNT_LOCK] = JSON.stringify({
      ...olderLock,
      resealOwed: true,
    });
    await writeFile(join(backups, OLDER_DAY), JSON.stringify(older), { mode: 0o600 });
    const todayBytes = await readFile(join(backups, today));

    app = await startEngineApp(home);
    const again = app.session;
    await lockScreen(again);
    await openDataTab(again);
    await chooseOlderDay(again);
    await again.type(await inputLabelled(again, "账号页密码或恢复码"), "not the password");
    await again.click(await again.button("确认替换", ".backup-dialog"));
    await alertText(again, "账号页密码或恢复码不对，请再试一次");
    await again.click(await again.button("取消", ".backup-dialog"));
    await alertText(again, "没有输入账号页密码，这次没有恢复，现有内容没有改动。");

    await again.click(await again.button("确认替换", ".backup-dialog"));
    await again.type(await inputLabelled(again, "账号页密码或恢复码"), PASSWORD);
    await again.click(await again.button("确认替换", ".backup-dialog"));
    // The restore reloads the page; the restored day brings its lock along.
    await again.waitFor(
      "the reloaded page",
      "return !document.querySelector('.backup-dialog') && !!document.querySelector('.app-shell');",
      60_000,
    );
    await lockScreen(again);
    // A debt the restored record brought along would be paid, and then cleared, at this start.
    const restoredLock = await again.waitFor<string>(
      "the restored lock record, owing no re-seal",
      "const text = localStorage.getItem(arguments[0]);" +
        "return text && !JSON.parse(text).resealOwed ? text : null;",
      60_000,
      [KEY_ACCOUNT_LOCK],
    );
    expect(JSON.parse(restoredLock)).toEqual(olderLock);
    expect((await readFile(join(backups, today))).equals(todayBytes)).toBe(true);
    await quit();
  }, 300_000);
});
