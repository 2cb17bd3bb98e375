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
import { MemoryStorage } from "../../page/crypto/testing/memoryStorage";
import { decryptVault } from "../../page/crypto/vaultEnvelope";
import type { MirrorFile } from "../../page/vault/mirrorFile";
import { KEY_ACCOUNT_ITEMS, KEY_VAULT } from "../../page/vault/storageKeys";
import type { VaultItem } from "../../page/vault/types";
import { forLaunches, WAIT_MS } from "./deadlines";
import { REPO, makeHome, type AppHome } from "./harness";
import { endInstances, until, windowOf } from "./support-app";
import {
  pageOpened,
  pointerPress,
  seedVault,
  startEngineApp,
  storedVault,
  storeRecords,
  type EngineApp,
} from "./support-engine";
import { fillDisk, fillDiskBut, onSmallDisk } from "./support-disk";
import { processTreeGone } from "./support-hardkill";
import { addPicture, openGallery, tileCount, tileTitles } from "./support-pictures";

const MIRROR_FILE = "storage-mirror.json";
const seeded: VaultItem[] = [
  { id: "seed-1", kind: "snippet", label: "Seed one", secret: "Seeded text", folder: "询盘接待" },
];

/** WebKit's local-storage database of the page's origin, with its journal files. */
async function localStorageFiles(root: string): Promise<string[]> {
  const found: string[] = [];
  const walk = async (dir: string) => {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) await walk(path);
      else if (/localstorage/i.test(path) && !path.endsWith(MIRROR_FILE)) found.push(path);
    }
  };
  await walk(root);
  return found;
}

async function quit(app: EngineApp, home: AppHome): Promise<void> {
  process.kill(app.pid, "SIGTERM");
  expect(await app.exitCode()).toBe(0);
  await app.close();
  await processTreeGone(home);
}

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

/** Opens the editor, saves a new phrase and returns the form's error, or "" once it closed. */
function saveNewPhrase(
  app: EngineApp,
  title: string,
  again = false,
  text = "Text of " + title,
): Promise<string> {
  return app.session.execute<string>(
    "const [title, again, text] = arguments;" +
      "return (async () => {" +
      "  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
      `  const end = performance.now() + ${WAIT_MS};` +
      "  const button = (root, name) => [...root.querySelectorAll('button')].find((b) => !b.disabled && b.textContent.trim() === name);" +
      "  const setValue = (el, value) => {" +
      "    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);" +
      "    el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input', { bubbles: true }));" +
      "  };" +
      "  if (!again) {" +
      "    button(document.querySelector('.toolbar') || document, '新增').click();" +
      "    let form; while (!(form = document.querySelector('.inline-editor')) && performance.now() < end) await frame();" +
      "    setValue(form.querySelector('input.soft-input'), title);" +
      "    const select = form.querySelector('select.folder-select');" +
      "    if (select && !select.value) setValue(select, [...select.options].find((o) => o.value).value);" +
      "    setValue(form.querySelector('textarea'), text);" +
      "    await frame();" +
      "  }" +
      "  const form = document.querySelector('.inline-editor');" +
      "  const old = form.querySelector('.editor-error');" +
      "  if (old) old.remove();" +
      "  button(form, '保存').click();" +
      "  while (performance.now() < end) {" +
      "    if (!document.querySelector('.inline-editor')) return '';" +
      "    const error = document.querySelector('.inline-editor .editor-error');" +
      "    if (error) return error.textContent;" +
      "    await frame();" +
      "  }" +
      "  throw new Error('the save neither closed the editor nor said it failed');" +
      "})();",
    [title, again, text],
  );
}

/**
 * Adds a login with `note` through the account page and comes back to the phrases; returns the
 * form's error, or "" once the login was shown saved.
 */
function addLogin(app: EngineApp, name: string, note: string): Promise<string> {
  return app.session.execute<string>(
    "const [name, note] = arguments;" +
      "return (async () => {" +
      "  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
      `  const end = performance.now() + ${WAIT_MS};` +
      "  const waitFor = async (find, what) => {" +
      "    for (let found; performance.now() < end; await frame()) if ((found = find())) return found;" +
      "    throw new Error('no ' + what);" +
      "  };" +
      "  const button = (root, name) => [...root.querySelectorAll('button')].find((b) => !b.disabled && (b.textContent.trim() === name || b.getAttribute('aria-label') === name));" +
      "  const field = (label) => { const l = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === label); return l && document.getElementById(l.htmlFor); };" +
      "  const setValue = (el, value) => {" +
      "    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);" +
      "    el.dispatchEvent(new Event('input', { bubbles: true }));" +
      "  };" +
      "  (await waitFor(() => button(document.querySelector('.kind-switch'), '账号'), '账号')).click();" +
      // A press while the page still swaps its views can land on a menu that is then replaced,
      // so the menu is opened and its item pressed again, a few frames apart, until the form shows.
      "  let tries = 0;" +
      "  const nameField = await waitFor(() => {" +
      "    if (field('名称')) return field('名称');" +
      "    if (tries++ % 20 !== 0) return null;" +
      "    const menu = document.querySelector('[role=menu][aria-label=\"新增什么\"]');" +
      "    const item = menu && [...menu.querySelectorAll('[role=menuitem]')].find((b) => b.textContent.trim() === '登录');" +
      "    if (item) item.click(); else button(document, '新增条目')?.click();" +
      "    return null;" +
      "  }, 'the name field');" +
      "  setValue(nameField, name);" +
      "  setValue(field('用户名 / 邮箱'), 'agent@example.com');" +
      "  setValue(field('密码'), 'pass-' + name);" +
      "  setValue(field('备注（可不填）'), note);" +
      "  await frame();" +
      "  button(document.querySelector('.panel-form'), '保存').click();" +
      "  const outcome = await waitFor(() => {" +
      "    const error = document.querySelector('.panel-form .panel-error');" +
      "    if (error && error.textContent.trim()) return error.textContent.trim();" +
      "    return !document.querySelector('.panel-form') && document.body.innerText.includes('上次修改 ') ? 'saved' : null;" +
      "  }, 'the saved login or its error');" +
      "  if (outcome !== 'saved') return outcome;" +
      "  (await waitFor(() => button(document, '‹ 返回列表'), 'the way back')).click();" +
      "  (await waitFor(() => button(document.querySelector('.kind-switch'), '话术'), '话术')).click();" +
      "  await waitFor(() => document.querySelector('.toolbar'), 'the phrases');" +
      "  return '';" +
      "})();",
    [name, note],
  );
}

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
      "  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));" +
      `  const end = performance.now() + ${WAIT_MS};` +
      "  const waitFor = async (find, what) => {" +
      "    for (let found; performance.now() < end; await frame()) if ((found = find())) return found;" +
      "    throw new Error('no ' + what);" +
      "  };" +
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

/** WebKit's local-storage databases themselves, without their journal files. */
async function localStorageDatabases(home: AppHome): Promise<string[]> {
  return (await localStorageFiles(home.dataDir)).filter(
    (path) => !/-(wal|shm|journal)$/.test(path),
  );
}

/** Takes one record out of WebKit's local-storage database, as a lost write leaves it. */
async function deleteLocalRecord(home: AppHome, key: string): Promise<void> {
  const databases = await localStorageDatabases(home);
  let removed = 0;
  for (const database of databases) {
    const changes = execFileSync(
      "sqlite3",
      [database, `DELETE FROM ItemTable WHERE key = '${key}'; SELECT changes();`],
      { encoding: "utf8" },
    );
    removed += Number(changes.trim().split("\n").pop());
  }
  expect(removed, `${key} in ${databases.join(", ")}`).toBe(1);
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
        await quit(app, home);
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
          await quit(app, home);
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
        await quit(app, home);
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
        await quit(app, home);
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
        await quit(app, home);

        app = await startEngineApp(home);
        expect(await pageOpened(app.session)).toBe("full");
        await openGallery(app.session);
        expect(await tileTitles(app.session)).toEqual(titles);
        await quit(app, home);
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
        await quit(app, home);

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
        await quit(app, home);

        app = await startEngineApp(home);
        expect(await storedLogins(app, deviceKey)).toContainEqual({
          name: "Long note",
          note: long,
        });
        const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
        expect(labels).toEqual(expect.arrayContaining(["Long phrase", "After the room came back"]));
        await quit(app, home);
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
        await quit(app, home);

        await deleteLocalRecord(home, KEY_ACCOUNT_ITEMS);
        app = await startEngineApp(home);
        expect((await storedLogins(app, deviceKey)).map((login) => login.name)).toEqual([
          "Kept login",
        ]);
        expect(await labels(app)).toContain("Confirmed phrase");
        await quit(app, home);

        const mirror = JSON.parse(await readFile(mirrorPath, "utf8")) as MirrorFile;
        mirror.seq += 5;
        mirror.records[KEY_VAULT] = tampered(mirror.records[KEY_VAULT]);
        await writeFile(mirrorPath, JSON.stringify(mirror));
        app = await startEngineApp(home);
        expect(await labels(app)).toEqual(expect.arrayContaining(["Seed one", "Confirmed phrase"]));
        expect(await bodyText(app)).not.toContain("已恢复");
        expect(await bodyText(app)).not.toContain("已从本机保存的副本恢复");
        await quit(app, home);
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
        await quit(app, home);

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
        await quit(app, home);
        const repaired = JSON.parse(await readFile(mirrorPath, "utf8")) as MirrorFile;
        expect(repaired.records[KEY_ACCOUNT_ITEMS]).toBe(logins);

        await rm(mirrorPath);
        await mkdir(join(mirrorPath, "inside"), { recursive: true });
        app = await startEngineApp(home);
        expect(await saveNewPhrase(app, "Past the folder")).toBe("");
        await quit(app, home);
        app = await startEngineApp(home);
        expect(await labels(app)).toContain("Past the folder");
        expect(
          (await stat(join(home.dataDir, MIRROR_FILE + ".aside-1", "inside"))).isDirectory(),
        ).toBe(true);
        await quit(app, home);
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
        await quit(app, home);
        const yesterday = await readFile(mirrorPath);

        app = await startEngineApp(home);
        expect(await saveNewPhrase(app, "Confirmed since")).toBe("");
        await quit(app, home);

        await writeFile(mirrorPath, yesterday);
        app = await startEngineApp(home);
        const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
        expect(labels).toEqual(expect.arrayContaining(["Seed one", "Confirmed since"]));
        expect(await bodyText(app)).not.toContain("已从本机保存的副本恢复");
        await quit(app, home);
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
        await quit(app, home);

        app = await startEngineApp(home);
        const labels = (await storedVault(app.session, deviceKey)).items.map((i) => i.label);
        expect(labels).toContain("Before the disk filled");
        expect(labels).toContain("On a full disk");
        expect(
          await app.session.execute("return document.documentElement.dataset.theme ?? 'system';"),
        ).toBe("system");
        await quit(app, home);
      });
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
