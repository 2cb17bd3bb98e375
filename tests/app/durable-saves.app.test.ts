// A save the window confirmed is on disk: on a full disk it is never confirmed and the user is
// told; lost or damaged local-storage files come back from the shell's mirror; with the mirror
// gone too, the start offers the daily backups and writes no new device key, and a day's restore
// from there keeps the pictures the day lacks.
import { execFileSync } from "node:child_process";
import { mkdir, readdir, readFile, rm, stat, truncate, writeFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";

import { openAccountItemStore } from "../../page/crypto/accountItemStore";
import { parseEnvelope } from "../../page/crypto/envelope";
import { MemoryStorage } from "../../page/storage/testing/memoryStorage";
import { decryptVault } from "../../page/vault/vaultEnvelope";
import { formatDateTime } from "../../page/vault/datetime";
import { saveMessages } from "../../page/vault/saveMessages";
import type { MirrorFile } from "../../page/vault/mirrorFile";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_AUTO_BACKUP_ENABLED,
  KEY_THEME,
  KEY_VAULT,
} from "../../page/storage/storageKeys";
import type { VaultItem } from "../../page/vault/types";
import { forLaunches, WAIT_MS } from "./deadlines";
import { REPO, makeHome, type AppHome } from "./harness";
import { endInstances, until, windowOf } from "./support-app";
import {
  pageOpened,
  pointerPress,
  pressButton,
  seedVault,
  startEngineApp,
  storedVault,
  storeRecords,
  type EngineApp,
} from "./support-engine";
import { fillDisk, fillDiskBut, onSmallDisk } from "./support-disk";
import { addPicture, openGallery, tileCount, tileTitles } from "./support-pictures";
import { openDataTab } from "./support-lock";
import {
  MIRROR_FILE,
  addLogin,
  deleteLocalRecord,
  localStorageDatabases,
  localStorageFiles,
  quitApp,
  saveNewPhrase,
} from "./support-records";
import { PAGE_WAITS } from "./pageScript";

const seeded: VaultItem[] = [
  { id: "seed-1", kind: "snippet", label: "Seed one", secret: "Seeded text", folder: "询盘接待" },
];

/** Waits until the day's backup file is written, with no failure noted. */
function dailyBackupWritten(app: EngineApp): Promise<unknown> {
  return app.session.waitFor(
    "the daily backup",
    "return window.localStorage.getItem('quillet.auto-backup.last-error') === null && " +
      "window.quilletDesktop.backupList().then((list) => list.length > 0 || null);",
  );
}

/** Deletes local storage and the mirror, starts, and expects the lost-data screen. */
async function startOverLostData(home: AppHome): Promise<EngineApp> {
  for (const file of await localStorageFiles(home.dataDir)) await rm(file, { force: true });
  await rm(join(home.dataDir, MIRROR_FILE));
  const app = await startEngineApp(home);
  expect(await pageOpened(app.session)).toContain("本地数据不见了");
  return app;
}

const bodyText = (app: EngineApp) => app.session.execute<string>("return document.body.innerText;");

/**
 * Picks a theme in the settings dialog and closes it again; resolves with the error toast it
 * brought, the choice shown as taken once it settled, and the page's theme.
 */
function chooseTheme(
  app: EngineApp,
  name: string,
): Promise<{ toast: string; taken: string; theme: string }> {
  return app.session.execute(
    "const [name] = arguments;" +
      "return (async () => {" +
      PAGE_WAITS +
      "  [...document.querySelectorAll('.sidebar button')].find((b) => b.textContent.trim() === '设置').click();" +
      "  (await waitFor(() => [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === '外观'), 'the tab')).click();" +
      "  const radio = (text) => [...document.querySelectorAll('[role=radio]')].find((r) => r.textContent === text && r.offsetParent);" +
      "  (await waitFor(() => radio(name), name)).click();" +
      "  const toast = await waitFor(() => {" +
      "    const shown = [...document.querySelectorAll('.toast.error .toast-text')].pop();" +
      "    return shown && shown.children.length === 1 ? shown.children[0].textContent : null;" +
      "  }, 'the error toast');" +
      "  const taken = await waitFor(() => { const r = [...document.querySelectorAll('[role=radio]')].find((r) => r.offsetParent && r.closest('[role=radiogroup]')?.contains(radio(name)) && r.getAttribute('aria-checked') === 'true'); return r && r.textContent !== name ? r.textContent : null; }, 'the old choice taken');" +
      "  const theme = document.documentElement.dataset.theme ?? 'system';" +
      "  document.querySelector('[aria-label=\"关闭设置\"]').click();" +
      "  await waitFor(() => !document.querySelector('.settings-dialog'), 'the dialog closed');" +
      "  return { toast, taken, theme };" +
      "})();",
    [name],
  );
}

/** The logins' names and notes the stored account area holds, opened with `deviceKey`. */
async function storedLogins(
  app: EngineApp,
  deviceKey: string,
): Promise<Array<{ name: string; note: string }>> {
  const text = await app.session.execute<string | null>(
    "return localStorage.getItem(arguments[0]);",
    [KEY_ACCOUNT_ITEMS],
  );
  const copy = new MemoryStorage();
  if (text !== null) copy.setItem(KEY_ACCOUNT_ITEMS, text);
  const items = await openAccountItemStore<{ id: string; name: string; note: string }>(
    deviceKey,
    copy,
  ).list();
  return items.map(({ name, note }) => ({ name, note }));
}

/**
 * Waits until WebKit's own database holds these records as the page has them (it writes them
 * later than the page sets them), so a write it has pending does not take the room a test
 * leaves for the next one.
 */
async function webkitHolds(app: EngineApp, home: AppHome, keys: string[]): Promise<void> {
  const lengths = await app.session.execute<number[]>(
    "return arguments[0].map((key) => (localStorage.getItem(key) ?? '').length);",
    [keys],
  );
  await until("WebKit's database to hold the page's records", async () => {
    const databases = await localStorageDatabases(home);
    const stored = new Map<string, number>();
    for (const database of databases) {
      const rows = execFileSync(
        "sqlite3",
        [database, "SELECT key, length(value) FROM ItemTable;"],
        {
          encoding: "utf8",
        },
      );
      for (const row of rows.trim().split("\n")) {
        const [key, length] = row.split("|");
        stored.set(key, Number(length));
      }
    }
    // WebKit keeps each text as UTF-16: two bytes a code unit.
    return keys.every((key, index) => stored.get(key) === 2 * lengths[index]);
  });
}

/**
 * Waits until WebKit has committed a write made after everything the page set so far, so it
 * has tried (and, on a full disk, perhaps dropped) those writes. A marker record is set again
 * at each look: one set while a failing write's transaction is still open fails with it.
 */
async function webkitCaughtUp(app: EngineApp, home: AppHome): Promise<void> {
  let round = 0;
  await until("WebKit to commit a later write", async () => {
    round += 1;
    await app.session.execute("localStorage.setItem('quillet.test-marker', arguments[0]);", [
      String(round),
    ]);
    const databases = await localStorageDatabases(home);
    return databases.some((database) =>
      execFileSync(
        "sqlite3",
        [database, "SELECT count(*) FROM ItemTable WHERE key = 'quillet.test-marker';"],
        { encoding: "utf8" },
      ).startsWith("1"),
    );
  });
}

/** One ciphertext character changed: the envelope still parses and no longer decrypts. */
function tampered(envelope: string): string {
  const parsed = JSON.parse(envelope) as { ciphertext: string };
  const flip = parsed.ciphertext[8] === "A" ? "B" : "A";
  parsed.ciphertext = parsed.ciphertext.slice(0, 8) + flip + parsed.ciphertext.slice(9);
  return JSON.stringify(parsed);
}

/** The copy the start keeps of the local records it replaced, as the page reads it. */
function replacedCopy(
  app: EngineApp,
): Promise<{ replacedAt: number; records: Record<string, string | null> } | null> {
  return app.session.execute(
    "return new Promise((resolve) => {" +
      "  const request = indexedDB.open('quillet-replaced-records');" +
      "  request.onupgradeneeded = () => request.transaction.abort();" +
      "  request.onerror = (event) => { event.preventDefault(); resolve(null); };" +
      "  request.onsuccess = () => {" +
      "    const db = request.result;" +
      "    if (!db.objectStoreNames.contains('copy')) { db.close(); resolve(null); return; }" +
      "    const get = db.transaction('copy').objectStore('copy').get('last');" +
      "    get.onsuccess = () => { db.close(); resolve(get.result ?? null); };" +
      "  };" +
      "});",
  );
}

/** The bytes of WebKit's local-storage files, to be put back later as an older copy. */
async function copyOfLocalStorage(home: AppHome): Promise<Map<string, Buffer>> {
  const copy = new Map<string, Buffer>();
  for (const file of await localStorageFiles(home.dataDir)) copy.set(file, await readFile(file));
  return copy;
}

async function putBackLocalStorage(home: AppHome, copy: Map<string, Buffer>): Promise<void> {
  for (const file of await localStorageFiles(home.dataDir)) {
    if (!copy.has(file)) await rm(file);
  }
  for (const [file, bytes] of copy) await writeFile(file, bytes);
}

// Holds each write of the shell's mirror until the test lets it through, so that a second pick
// of a setting is queued behind the first one's write; records how each held write ended and
// what the page hands the shell as the theme.
const HOLD_MIRROR_WRITES =
  "const desktop = window.quilletDesktop;" +
  "const save = desktop.mirrorSave;" +
  "const setTheme = desktop.setTheme;" +
  "window.__held = [];" +
  "window.__ended = [];" +
  "window.__themePushed = [];" +
  "desktop.mirrorSave = (bytes) => new Promise((resolve, reject) => {" +
  "  window.__held.push(() => save.call(desktop, bytes).then(" +
  "    (value) => { window.__ended.push('saved'); resolve(value); }," +
  "    (error) => { window.__ended.push('failed'); reject(error); }));" +
  "});" +
  "desktop.setTheme = (value) => { window.__themePushed.push(value); return setTheme.call(desktop, value); };" +
  "return true;";

/** Lets the held mirror write through and resolves with how it ended. */
async function releaseMirrorWrite(app: EngineApp): Promise<string> {
  const ended = await app.session.waitFor<number>(
    "a held mirror write",
    "if (window.__held.length === 0) return null;" +
      "window.__held.shift()();" +
      "return window.__ended.length + 1;",
  );
  return app.session.waitFor<string>(
    "the held write to end",
    "return window.__ended[arguments[0] - 1] ?? null;",
    WAIT_MS,
    [ended],
  );
}

/**
 * Opens the settings on `tab` unless they are open, and presses the radio named `name` that
 * `radios` (a page expression) lists, waiting for nothing after the press.
 */
function pressSettingsRadio(
  app: EngineApp,
  tab: string,
  radios: string,
  name: string,
): Promise<unknown> {
  return app.session.execute(
    "const [tab, name] = arguments;" +
      "return (async () => {" +
      PAGE_WAITS +
      "  if (!document.querySelector('.settings-dialog')) {" +
      "    [...document.querySelectorAll('.sidebar button')].find((b) => b.textContent.trim() === '设置').click();" +
      "    (await waitFor(() => [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === tab), 'the tab')).click();" +
      "  }" +
      `  const radio = () => [...(${radios})].find((r) => r.textContent === name && r.offsetParent);` +
      "  (await waitFor(radio, name)).click();" +
      "  return true;" +
      "})();",
    [tab, name],
  );
}

/** Opens the look tab of the settings and presses the theme `name`, waiting for nothing. */
const pickTheme = (app: EngineApp, name: string) =>
  pressSettingsRadio(app, "外观", "document.querySelectorAll('[role=radio]')", name);

/** Picks the theme `name` and waits until the mirror on disk holds `value` for it. */
async function pickThemeConfirmed(
  app: EngineApp,
  home: AppHome,
  name: string,
  value: string,
): Promise<void> {
  await pickTheme(app, name);
  await until("the theme in the mirror", async () => {
    const file = JSON.parse(await readFile(join(home.dataDir, MIRROR_FILE), "utf8")) as MirrorFile;
    return file.records[KEY_THEME] === value;
  });
}

/** Presses `name` on the daily backups' switch in the settings' data tab, waiting for nothing. */
const flipDailySwitch = (app: EngineApp, name: string) =>
  pressSettingsRadio(
    app,
    "数据",
    "document.querySelector('[role=radiogroup][aria-label=\"每天自动备份\"]')?.querySelectorAll('[role=radio]') ?? []",
    name,
  );

/** The daily backups' switch as shown in the settings' data tab, waited for. */
const dailySwitchShown = (app: EngineApp) =>
  app.session.waitFor<string>(
    "the daily backups' switch",
    "const group = document.querySelector('[role=radiogroup][aria-label=\"每天自动备份\"]');" +
      "return group?.querySelector('[role=radio][aria-checked=true]')?.textContent ?? null;",
  );

/** The theme the window shows: its checked choice, the page's palette and the last one handed to the shell. */
function shownTheme(app: EngineApp): Promise<{ taken: string; page: string; pushed: string }> {
  return app.session.execute(
    "const checked = [...document.querySelectorAll('[role=radio]')]" +
      "  .find((r) => r.offsetParent && ['跟随系统', '浅色', '深色'].includes(r.textContent) && r.getAttribute('aria-checked') === 'true');" +
      "return { taken: checked ? checked.textContent : '', page: document.documentElement.dataset.theme ?? 'system'," +
      "  pushed: window.__themePushed.at(-1) ?? '' };",
  );
}

const errorToast = (app: EngineApp) =>
  app.session.waitFor<string>(
    "the error toast",
    "const shown = [...document.querySelectorAll('.toast.error .toast-text')].pop();" +
      "return shown && shown.children.length === 1 ? shown.children[0].textContent : null;",
  );

const storedTheme = (app: EngineApp) =>
  app.session.execute<string | null>("return localStorage.getItem(arguments[0]);", [KEY_THEME]);

const FULL_DISK = "存储空间满了，请清空回收站或删掉不用的内容";

describe("durable saves", () => {
  it(
    "brings the vault back from the mirror when local storage is truncated or deleted, and then offers the daily backups",
    { timeout: forLaunches(5) },
    async () => {
      const home = await makeHome();
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        expect(await saveNewPhrase(app, "Confirmed phrase")).toBe("");
        // The daily backup of the day, which the last step offers.
        await dailyBackupWritten(app);
        await quitApp(app, home);
        const files = await localStorageFiles(home.dataDir);
        expect(files.length).toBeGreaterThan(0);

        for (const damage of ["truncated", "deleted"] as const) {
          for (const file of files) {
            if (damage === "truncated") await truncate(file, 0).catch(() => {});
            else await rm(file, { force: true });
          }
          app = await startEngineApp(home);
          expect(await pageOpened(app.session)).toBe("full");
          const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
          expect(labels, damage).toContain("Confirmed phrase");
          expect(await bodyText(app), damage).toContain("已恢复到");
          await quitApp(app, home);
        }

        app = await startOverLostData(home);
        expect(
          await app.session.execute("return localStorage.getItem('quillet.device-key.v1');"),
        ).toBeNull();
        // The screen names the backups as every other text does.
        const buttons = () =>
          app.session.execute<string[]>(
            "return [...document.querySelectorAll('.start-error button')].map((b) => b.textContent);",
          );
        await expect.poll(buttons).toContain("从自动备份恢复");
        expect(await bodyText(app)).not.toContain("每日备份");
        await quitApp(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "brings a day back over lost data and keeps the pictures the day lacks, also after a restart",
    { timeout: forLaunches(4) },
    async () => {
      const home = await makeHome();
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        // The day's backup, taken before any picture was added.
        await dailyBackupWritten(app);
        await openGallery(app.session);
        const png = await readFile(resolve(REPO, "tests/fixtures/picture-64x48.png"));
        for (const [count, name] of [
          [1, "报价单.png"],
          [2, "发票.png"],
        ] as const) {
          await addPicture(app.session, name, png);
          await until(
            "the picture in the gallery",
            async () => (await tileCount(app.session)) === count,
          );
        }
        const titles = await tileTitles(app.session);
        await quitApp(app, home);
        app = await startOverLostData(home);
        const window = await until("the main window", () => windowOf(app.pid));
        await pointerPress(app.session, window, await app.session.button("从自动备份恢复"));
        const day = await app.session.elementBy(
          "the day with its counts",
          "return [...document.querySelectorAll('.auto-backup-days button')]" +
            "  .find((b) => b.textContent.includes('条话术')) || null;",
        );
        expect(await app.session.execute("return arguments[0].textContent;", [day])).toMatch(
          /^\d+月\d+日 \d\d:\d\d · 1 条话术、0 个账号、0 张图片$/,
        );
        await pointerPress(app.session, window, day);
        await app.session.waitFor(
          "the confirmation",
          "return document.querySelector('.backup-dialog').innerText.includes(" +
            "'本机现有、这份备份里没有的 2 张图片会留下，名字和目录不变。');",
        );
        await app.session.execute("window.__beforeRestore = true; return true;");
        await pointerPress(app.session, window, await app.session.button("确认恢复"));
        await app.session.waitFor(
          "the restore's reload",
          "return window.__beforeRestore !== true;",
        );
        expect(await pageOpened(app.session)).toBe("full");
        expect((await storedVault(app.session, deviceKey)).items.map((i) => i.label)).toEqual([
          "Seed one",
        ]);
        await openGallery(app.session);
        expect(await tileTitles(app.session)).toEqual(titles);
        await quitApp(app, home);

        app = await startEngineApp(home);
        expect(await pageOpened(app.session)).toBe("full");
        await openGallery(app.session);
        expect(await tileTitles(app.session)).toEqual(titles);
        await quitApp(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "keeps a long phrase and a login with a long note confirmed with little room left, once the room is back",
    { timeout: forLaunches(4) },
    async (context) => {
      await onSmallDisk(context, async (home) => {
        // Room for the mirror's copy of the record, not for WebKit's, which keeps text as UTF-16.
        const room = 150 * 1024;
        const long = Array.from({ length: 2_000 }, (_, i) => `Line ${i} of a long reply.`).join(
          "\n",
        );
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        await storeRecords(app.session, { "quillet.vault.samples.v2": "1" });
        await app.session.waitFor(
          "the daily backup",
          "return window.quilletDesktop.backupList().then((list) => list.length > 0 || null);",
        );
        await webkitHolds(app, home, [KEY_VAULT, "quillet.vault.samples.v2"]);
        let filler = await fillDiskBut(home.dataDir, room);
        expect(await saveNewPhrase(app, "Long phrase", false, long)).toBe("");
        await webkitCaughtUp(app, home);
        await rm(filler);
        // One more save, of another record: it carries the newer number into local storage.
        expect(await addLogin(app, "After the room came back", "")).toBe("");
        await quitApp(app, home);

        app = await startEngineApp(home);
        const phrase = (await storedVault(app.session, deviceKey)).items.find(
          (item) => item.label === "Long phrase",
        );
        expect(phrase?.secret).toBe(long);
        expect((await storedLogins(app, deviceKey)).map((login) => login.name)).toEqual([
          "After the room came back",
        ]);

        await webkitHolds(app, home, [KEY_VAULT, KEY_ACCOUNT_ITEMS]);
        filler = await fillDiskBut(home.dataDir, room);
        expect(await addLogin(app, "Long note", long)).toBe("");
        await webkitCaughtUp(app, home);
        await rm(filler);
        expect(await saveNewPhrase(app, "After the room came back")).toBe("");
        await quitApp(app, home);

        app = await startEngineApp(home);
        expect(await storedLogins(app, deviceKey)).toContainEqual({
          name: "Long note",
          note: long,
        });
        const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
        expect(labels).toEqual(expect.arrayContaining(["Long phrase", "After the room came back"]));
        await quitApp(app, home);
      });
    },
  );

  it(
    "brings back one record lost from local storage, keeps a good local vault over a mirror that does not open and a good login store over a damaged one, and saves past a folder at the mirror's name",
    { timeout: forLaunches(7) },
    async () => {
      const home = await makeHome();
      const mirrorPath = join(home.dataDir, MIRROR_FILE);
      const labels = async (app: EngineApp) =>
        (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
      let deviceKey = "";
      try {
        let app = await startEngineApp(home);
        deviceKey = await seedVault(app.session, seeded);
        await storeRecords(app.session, { "quillet.vault.samples.v2": "1" });
        expect(await addLogin(app, "Kept login", "")).toBe("");
        expect(await saveNewPhrase(app, "Confirmed phrase")).toBe("");
        await quitApp(app, home);

        await deleteLocalRecord(home, KEY_ACCOUNT_ITEMS);
        app = await startEngineApp(home);
        expect((await storedLogins(app, deviceKey)).map((login) => login.name)).toEqual([
          "Kept login",
        ]);
        expect(await labels(app)).toContain("Confirmed phrase");
        await quitApp(app, home);

        const mirror = JSON.parse(await readFile(mirrorPath, "utf8")) as MirrorFile;
        mirror.seq += 5;
        mirror.records[KEY_VAULT] = tampered(mirror.records[KEY_VAULT]);
        await writeFile(mirrorPath, JSON.stringify(mirror));
        app = await startEngineApp(home);
        expect(await labels(app)).toEqual(expect.arrayContaining(["Seed one", "Confirmed phrase"]));
        expect(await bodyText(app)).not.toContain("已恢复");
        expect(await bodyText(app)).not.toContain("已从本机保存的副本恢复");
        await quitApp(app, home);
        // The mirror was written again from the good local vault.
        const rewritten = JSON.parse(await readFile(mirrorPath, "utf8")) as MirrorFile;
        const mirrored = await decryptVault(parseEnvelope(rewritten.records[KEY_VAULT]), deviceKey);
        expect(mirrored.items.map((i) => i.label)).toContain("Confirmed phrase");

        // One character changed in the mirror's login store, under a higher number, while its
        // vault opens: the login store does not match the digest its save took, so the good
        // local one stays.
        rewritten.seq += 5;
        rewritten.records[KEY_ACCOUNT_ITEMS] = tampered(rewritten.records[KEY_ACCOUNT_ITEMS]);
        await writeFile(mirrorPath, JSON.stringify(rewritten));
        app = await startEngineApp(home);
        expect((await storedLogins(app, deviceKey)).map((login) => login.name)).toEqual([
          "Kept login",
        ]);
        expect(await bodyText(app)).not.toContain("保险箱数据无法读取");
        // The shell takes the digest of the records the page's save wrote into the head, so a
        // start over an unchanged file reads its head alone.
        const head = await app.session.execute<{ recordsDigest: string }>(
          "return window.quilletDesktop.mirrorReadHead();",
        );
        const saved = await readFile(mirrorPath, "utf8");
        expect(head.recordsDigest).toBe((JSON.parse(saved) as MirrorFile).recordsDigest);
        await quitApp(app, home);

        // One character changed on disk in the login store, under the head its save wrote: the
        // digest the shell takes no longer matches, and the start writes the mirror again.
        const logins = (JSON.parse(saved) as MirrorFile).records[KEY_ACCOUNT_ITEMS];
        const inner = (text: string) => JSON.stringify(text).slice(1, -1);
        expect(saved).toContain(inner(logins));
        await writeFile(mirrorPath, saved.replace(inner(logins), inner(tampered(logins))));
        app = await startEngineApp(home);
        expect((await storedLogins(app, deviceKey)).map((login) => login.name)).toEqual([
          "Kept login",
        ]);
        await quitApp(app, home);
        const repaired = JSON.parse(await readFile(mirrorPath, "utf8")) as MirrorFile;
        expect(repaired.records[KEY_ACCOUNT_ITEMS]).toBe(logins);

        await rm(mirrorPath);
        await mkdir(join(mirrorPath, "inside"), { recursive: true });
        app = await startEngineApp(home);
        expect(await saveNewPhrase(app, "Past the folder")).toBe("");
        await quitApp(app, home);
        app = await startEngineApp(home);
        expect(await labels(app)).toContain("Past the folder");
        expect(
          (await stat(join(home.dataDir, MIRROR_FILE + ".aside-1", "inside"))).isDirectory(),
        ).toBe(true);
        await quitApp(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "keeps a phrase confirmed since when yesterday's mirror file is copied back, and keeps that file aside",
    { timeout: forLaunches(3) },
    async () => {
      const home = await makeHome();
      const mirrorPath = join(home.dataDir, MIRROR_FILE);
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        await quitApp(app, home);
        const yesterday = await readFile(mirrorPath);

        app = await startEngineApp(home);
        expect(await saveNewPhrase(app, "Confirmed since")).toBe("");
        await quitApp(app, home);

        await writeFile(mirrorPath, yesterday);
        app = await startEngineApp(home);
        const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
        expect(labels).toEqual(expect.arrayContaining(["Seed one", "Confirmed since"]));
        expect(await bodyText(app)).not.toContain("已从本机保存的副本恢复");
        await quitApp(app, home);
        const asides = (await readdir(home.dataDir)).filter((name) => name.includes(".aside-"));
        expect(asides).toHaveLength(1);
        expect(await readFile(join(home.dataDir, asides[0]))).toEqual(yesterday);
        const rewritten = JSON.parse(await readFile(mirrorPath, "utf8")) as MirrorFile;
        const mirrored = await decryptVault(parseEnvelope(rewritten.records[KEY_VAULT]), deviceKey);
        expect(mirrored.items.map((i) => i.label)).toContain("Confirmed since");
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "never confirms an edit on a full disk, says so, and writes it once there is room",
    { timeout: forLaunches(3) },
    async (context) => {
      await onSmallDisk(context, async (home) => {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        expect(await saveNewPhrase(app, "Before the disk filled")).toBe("");
        const filler = await fillDisk(home.dataDir);
        expect((await stat(filler)).size).toBeGreaterThan(0);

        // A setting changed now is not kept: the window says so and shows the old one again.
        expect(await chooseTheme(app, "深色")).toEqual({
          toast: "存储空间满了，请清空回收站或删掉不用的内容",
          taken: "跟随系统",
          theme: "system",
        });
        expect(await saveNewPhrase(app, "On a full disk")).toBe(
          "存储空间满了，请清空回收站或删掉不用的内容",
        );
        await rm(filler);
        expect(await saveNewPhrase(app, "On a full disk", true)).toBe("");
        await quitApp(app, home);

        app = await startEngineApp(home);
        const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
        expect(labels).toContain("Before the disk filled");
        expect(labels).toContain("On a full disk");
        expect(
          await app.session.execute("return document.documentElement.dataset.theme ?? 'system';"),
        ).toBe("system");
        await quitApp(app, home);
      });
    },
  );

  // The second pick is written after the first one's write failed: with the room given back in
  // between, it is confirmed; without, it fails too.
  const secondPicks = [
    { room: "given back", second: "saved", shown: "深色", page: "dark", stored: "dark" },
    { room: "still full", second: "failed", shown: "跟随系统", page: "system", stored: null },
  ];

  it.for(secondPicks)(
    "keeps a second theme pick over the first one's failure on a full disk, room $room",
    { timeout: forLaunches(3) },
    async ({ room, second, shown, page, stored }, context) => {
      await onSmallDisk(context, async (home) => {
        let app = await startEngineApp(home);
        await seedVault(app.session, seeded);
        // The day's backup and its records first, so no write of theirs joins the picks'.
        await dailyBackupWritten(app);
        await webkitCaughtUp(app, home);
        await app.session.execute(HOLD_MIRROR_WRITES);
        const filler = await fillDisk(home.dataDir);

        await pickTheme(app, "浅色");
        await pickTheme(app, "深色");
        expect(await releaseMirrorWrite(app)).toBe("failed");
        expect(await errorToast(app)).toBe(FULL_DISK);
        // The first pick's failure leaves the second one as it is, in storage and on screen.
        expect(await storedTheme(app)).toBe("dark");
        expect(await shownTheme(app)).toEqual({ taken: "深色", page: "dark", pushed: "dark" });

        if (room === "given back") await rm(filler);
        expect(await releaseMirrorWrite(app)).toBe(second);
        await app.session.waitFor(
          "the second pick settled",
          "return document.querySelector('[role=radio][aria-checked=true]')?.textContent === arguments[0];",
          WAIT_MS,
          [shown],
        );
        expect(await shownTheme(app)).toEqual({ taken: shown, page, pushed: page });
        expect(await storedTheme(app)).toBe(stored);
        await rm(filler, { force: true });
        await quitApp(app, home);

        app = await startEngineApp(home);
        expect(
          await app.session.execute("return document.documentElement.dataset.theme ?? 'system';"),
        ).toBe(page);
        await quitApp(app, home);
      });
    },
  );

  it(
    "shows the daily backups' switch as stored after two quick flips refused on a full disk",
    { timeout: forLaunches(2) },
    async (context) => {
      await onSmallDisk(context, async (home) => {
        let app = await startEngineApp(home);
        await seedVault(app.session, seeded);
        await dailyBackupWritten(app);
        await webkitCaughtUp(app, home);
        await app.session.execute(HOLD_MIRROR_WRITES);
        const filler = await fillDisk(home.dataDir);

        await flipDailySwitch(app, "关");
        await flipDailySwitch(app, "开");
        expect(await releaseMirrorWrite(app)).toBe("failed");
        expect(await dailySwitchShown(app)).toBe("开");
        expect(await releaseMirrorWrite(app)).toBe("failed");
        await app.session.waitFor(
          "the switch's error",
          "return document.querySelector('.auto-backup-error[role=alert]')?.textContent === arguments[0];",
          WAIT_MS,
          [FULL_DISK],
        );
        // Both flips refused: the switch shows what is stored, never the first refused flip.
        const stored = await app.session.execute<string | null>(
          "return localStorage.getItem(arguments[0]);",
          [KEY_AUTO_BACKUP_ENABLED],
        );
        expect(stored).toBeNull();
        expect(await dailySwitchShown(app)).toBe("开");
        await rm(filler);
        await quitApp(app, home);

        app = await startEngineApp(home);
        await openDataTab(app.session);
        expect(await dailySwitchShown(app)).toBe("开");
        await quitApp(app, home);
      });
    },
  );

  it(
    "offers back what a start replaced only where it differs, with its time and what it holds, and keeps what the put-back replaces",
    { timeout: forLaunches(6) },
    async () => {
      const home = await makeHome();
      const mirrorPath = join(home.dataDir, MIRROR_FILE);
      const labels = async (app: EngineApp) =>
        (await storedVault(app.session, deviceKey)).items.map((i) => i.label).sort();
      let deviceKey = "";
      try {
        let app = await startEngineApp(home);
        deviceKey = await seedVault(app.session, seeded);
        await pickThemeConfirmed(app, home, "浅色", "light");
        await quitApp(app, home);
        const olderLocal = await copyOfLocalStorage(home);

        app = await startEngineApp(home);
        expect(await saveNewPhrase(app, "Confirmed phrase")).toBe("");
        await pickThemeConfirmed(app, home, "深色", "dark");
        await quitApp(app, home);

        // Local storage as it was before: the start takes the newer phrases and theme from the
        // mirror and keeps the local ones it replaced.
        await putBackLocalStorage(home, olderLocal);
        app = await startEngineApp(home);
        expect(await labels(app)).toEqual(["Confirmed phrase", "Seed one"]);
        expect(await bodyText(app)).toContain("已从本机保存的副本恢复");
        const copy = await replacedCopy(app);
        expect(copy?.records[KEY_THEME]).toBe("light");
        const olderVault = copy?.records[KEY_VAULT];
        expect(olderVault).toEqual(expect.any(String));
        // The theme is picked back as it was, so only the phrases differ from the copy; then the
        // vault is damaged in local storage and in the mirror alike.
        await pickThemeConfirmed(app, home, "浅色", "light");
        const damaged = tampered(
          await app.session.execute<string>("return localStorage.getItem(arguments[0]);", [
            KEY_VAULT,
          ]),
        );
        await app.session.execute("localStorage.setItem(arguments[0], arguments[1]);", [
          KEY_VAULT,
          damaged,
        ]);
        await quitApp(app, home);
        const mirror = JSON.parse(await readFile(mirrorPath, "utf8")) as MirrorFile;
        mirror.records[KEY_VAULT] = damaged;
        await writeFile(mirrorPath, JSON.stringify(mirror));

        app = await startEngineApp(home);
        expect(await pageOpened(app.session)).toContain(saveMessages.startupUnreadable);
        const offer = await app.session.waitFor<string>(
          "the put-back offer",
          "return [...document.querySelectorAll('.start-error p')]" +
            "  .map((p) => p.textContent).find((text) => text.includes('替换前的内容还留着')) ?? null;",
        );
        expect(offer).toBe(
          `${formatDateTime(copy!.replacedAt)} 启动时，本地存储里与本机副本不同的内容（短语）被副本替换了；替换前的内容还留着。`,
        );
        await app.session.execute("window.__beforePutBack = true; return true;");
        await pressButton(app.session, "恢复替换前的内容", ".start-error");
        await app.session.waitFor("the reload", "return window.__beforePutBack !== true;");
        expect(await pageOpened(app.session)).toBe("full");
        expect(await labels(app)).toEqual(["Seed one"]);
        // What the put-back replaced is kept in its turn.
        expect((await replacedCopy(app))?.records).toEqual({ [KEY_VAULT]: damaged });
        await quitApp(app, home);

        app = await startEngineApp(home);
        expect(await pageOpened(app.session)).toBe("full");
        expect(await labels(app)).toEqual(["Seed one"]);
        await quitApp(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "says the storage is full when a picture is added on a full disk, and shows nothing as saved",
    { timeout: forLaunches(2) },
    async (context) => {
      await onSmallDisk(context, async (home) => {
        const app = await startEngineApp(home);
        await seedVault(app.session, []);
        await openGallery(app.session);
        const png = await readFile(resolve(REPO, "tests/fixtures/picture-64x48.png"));
        const toastText = (tone: "ok" | "error") =>
          app.session.waitFor<string>(
            `a toast of tone ${tone}`,
            "const error = arguments[0] === 'error';" +
              "const toast = [...document.querySelectorAll('.toast')].find((t) => t.classList.contains('error') === error);" +
              // A replaced text fades out beside the new one; the answer is the text left.
              "const texts = toast ? toast.querySelector('.toast-text').children : [];" +
              "return texts.length === 1 ? texts[0].textContent : null;",
            undefined,
            [tone],
          );
        const errorToast = () => toastText("error");
        await addPicture(app.session, "before.png", png);
        expect(await toastText("ok")).toBe("图片已加密保存");
        expect(await tileCount(app.session)).toBe(1);
        await fillDisk(home.dataDir);

        await addPicture(app.session, "on-full-disk.png", png);
        // WebKit's database ends the write with a bare abort; the window names the full disk.
        const shown = await errorToast();
        expect(shown).toBe("存储空间满了，请清空回收站或删掉不用的内容");
        expect(await tileCount(app.session)).toBe(1);
        await app.close();
      });
    },
  );
});
