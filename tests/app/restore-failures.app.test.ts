// A restore's words come from what is stored, in the real window: a daily restore on a nearly
// full disk says it changed nothing, and nothing changed; a restore cut off by a kill leaves
// nothing confirmed lost and nothing the user must put back; and a page whose IndexedDB files
// are damaged still opens its phrases, says the pictures are unreadable and brings them back
// from a daily backup.
import { randomBytes } from "node:crypto";
import { readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";

import { CAUSE_NO_SPACE } from "../../page/backup/errors";
import { rolledBackText } from "../../page/backup/restore/restoreWords";
import { parseEnvelope } from "../../page/crypto/envelope";
import { decryptVault } from "../../page/vault/vaultEnvelope";
import { libraryMessages } from "../../page/images/store/useImageLibrary";
import { KEY_VAULT } from "../../page/storage/storageKeys";
import type { VaultItem } from "../../page/vault/types";
import { forLaunches } from "./deadlines";
import { REPO, makeHome, type AppHome } from "./harness";
import { endInstances, until } from "./support-app";
import { fillDiskBut, onSmallDisk } from "./support-disk";
import {
  pageOpened,
  pressButton,
  pressElement,
  reloadPage,
  seedVault,
  startEngineApp,
  storedVault,
  type EngineApp,
  type EngineSession,
} from "./support-engine";
import { perform, processTreeGone } from "./support-hardkill";
import { addPicture, noisePng, openGallery, tileCount } from "./support-pictures";

const seeded: VaultItem[] = [
  { id: "seed-1", kind: "snippet", label: "Seed one", secret: "Seeded text", folder: "询盘接待" },
];
const LEFTOVER_START = "上一次导入没有完成，导入前的内容还留着一份。";

async function quit(app: EngineApp, home: AppHome): Promise<void> {
  process.kill(app.pid, "SIGTERM");
  expect(await app.exitCode()).toBe(0);
  await app.close();
  await processTreeGone(home);
}

const labelsOf = async (session: EngineSession, deviceKey: string) =>
  (await storedVault(session, deviceKey)).items.map((item) => item.label).sort();

/** Waits until the shell holds a daily backup the page saved without a failure. */
function dailyBackupSaved(session: EngineSession): Promise<unknown> {
  return session.waitFor(
    "the daily backup",
    "return window.localStorage.getItem('quillet.auto-backup.last-error') === null && " +
      "window.quilletDesktop.backupList().then((list) => list.length > 0 || null);",
    60_000,
  );
}

/** Opens the daily restore dialog from the settings' data tab. */
async function openDailyRestore(session: EngineSession): Promise<void> {
  await pressButton(session, "设置", ".sidebar");
  await pressElement(
    session,
    "the tab 数据",
    "return [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === '数据') || null;",
  );
  await pressButton(session, "选择…", ".settings-dialog");
  await session.element(".backup-dialog");
}

/** Chooses the newest day in the open dialog and waits for its confirmation. */
async function chooseNewestDay(session: EngineSession): Promise<void> {
  await pressElement(
    session,
    "the newest day",
    "return document.querySelector('.auto-backup-days button:not(:disabled)');",
  );
  await session.button("确认替换", ".backup-dialog");
}

/** The dialog's error line once it shows one. */
const alertText = (session: EngineSession) =>
  session.waitFor<string>(
    "the dialog's message",
    "return document.querySelector('.backup-dialog [role=alert]')?.textContent || null;",
    60_000,
  );

const leftoverNotice = (session: EngineSession) =>
  session.execute<string | null>(
    "return document.querySelector('.backup-leftover span')?.textContent ?? null;",
  );

/** The records of the safety copy's store, as the page reads them. */
function safetyCopies(session: EngineSession): Promise<Array<{ payload?: unknown }>> {
  return session.execute(
    "return new Promise((resolve) => {" +
      "  const request = indexedDB.open('quillet-import-backup');" +
      "  request.onupgradeneeded = () => request.transaction.abort();" +
      "  request.onerror = (event) => { event.preventDefault(); resolve([]); };" +
      "  request.onsuccess = () => {" +
      "    const db = request.result;" +
      "    if (!db.objectStoreNames.contains('backup')) { db.close(); resolve([]); return; }" +
      "    const all = db.transaction('backup').objectStore('backup').getAll();" +
      "    all.onsuccess = () => { db.close(); resolve(all.result); };" +
      "  };" +
      "});",
  );
}

/** Every picture record removed for good, as deleting the pictures in the gallery's trash does. */
function removeAllPictures(session: EngineSession): Promise<unknown> {
  return session.execute(
    "const clear = (name) => new Promise((resolve, reject) => {" +
      "  const request = indexedDB.open(name);" +
      "  request.onsuccess = () => {" +
      "    const db = request.result;" +
      "    const stores = [...db.objectStoreNames];" +
      "    const tx = db.transaction(stores, 'readwrite');" +
      "    for (const store of stores) {" +
      "      const keys = tx.objectStore(store).getAllKeys();" +
      "      keys.onsuccess = () => keys.result" +
      "        .filter((key) => key !== 'settings' && key !== 'folders')" +
      "        .forEach((key) => tx.objectStore(store).delete(key));" +
      "    }" +
      "    tx.oncomplete = () => { db.close(); resolve(true); };" +
      "    tx.onerror = () => reject(tx.error);" +
      "  };" +
      "});" +
      "return clear('quillet-images').then(() => clear('quillet-image-thumbs'));",
  );
}

async function waitForTiles(session: EngineSession, count: number): Promise<void> {
  await session.waitFor(
    `${count} pictures in the gallery`,
    "return document.querySelectorAll('.image-gallery .image-tile').length === arguments[0];",
    undefined,
    [count],
  );
}

/** Every file under the folder, depth first. */
async function filesUnder(dir: string): Promise<string[]> {
  const found: string[] = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) found.push(...(await filesUnder(path)));
    else found.push(path);
  }
  return found;
}

// Holds a restore where a kill would cut it off: the shell's mirror never answers the write of
// the replaced records ...
const HOLD_MIRROR =
  "const desktop = window.quilletDesktop;" +
  "desktop.mirrorSave = () => { window.__restoreHeld = true; return new Promise(() => {}); };" +
  "return true;";
// ... or the mirror confirms them and the pre-import copy is never dropped: its database's
// second opening for writing (the first writes the copy) never answers.
const HOLD_COPY_CLEAR =
  "const open = IDBFactory.prototype.open;" +
  "let writes = 0;" +
  "IDBFactory.prototype.open = function (name, version) {" +
  "  if (name === 'quillet-import-backup' && version === 1 && ++writes === 2) {" +
  "    window.__restoreHeld = true;" +
  "    return {};" +
  "  }" +
  "  return open.call(this, name, version);" +
  "};" +
  "return true;";

// Pictures of random pixels, about 410 KB each. The room left holds the pre-import copy of the
// one picture stored, but neither the two pictures of the backup nor a second write of the one:
// the replacement fails before it changes anything, and a rollback would fail as well.
const PICTURE_SIDE = 370;
const ROOM = 950 * 1024;

describe("a restore's words", () => {
  it(
    "say a daily restore on a nearly full disk changed nothing, and nothing changed",
    { timeout: forLaunches(4) },
    async (context) => {
      await onSmallDisk(context, async (home) => {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        await openGallery(app.session);
        for (const [index, name] of ["backed-up-1", "backed-up-2"].entries()) {
          await addPicture(app.session, `${name}.png`, noisePng(PICTURE_SIDE, PICTURE_SIDE));
          await waitForTiles(app.session, index + 1);
        }
        // Today's backup, taken while both pictures were there (the attempt after this load).
        await rm(join(home.dataDir, "backups"), { recursive: true, force: true });
        await reloadPage(app.session);
        await dailyBackupSaved(app.session);
        await removeAllPictures(app.session);
        await reloadPage(app.session);
        await openGallery(app.session);
        await addPicture(app.session, "kept.png", noisePng(PICTURE_SIDE, PICTURE_SIDE));
        await waitForTiles(app.session, 1);
        await quit(app, home);

        app = await startEngineApp(home);
        const labels = await labelsOf(app.session, deviceKey);
        const filler = await fillDiskBut(home.dataDir, ROOM);
        await openDailyRestore(app.session);
        await chooseNewestDay(app.session);
        await pressButton(app.session, "确认替换", ".backup-dialog");
        expect(await alertText(app.session)).toBe(rolledBackText(CAUSE_NO_SPACE));
        // Nothing is left over to put back, not even on the full disk, and nothing bars the
        // next try.
        expect(await safetyCopies(app.session)).toEqual([]);
        expect(await leftoverNotice(app.session)).toBeNull();
        await app.session.button("确认替换", ".backup-dialog");
        await rm(filler);

        expect(await labelsOf(app.session, deviceKey)).toEqual(labels);
        await quit(app, home);
        app = await startEngineApp(home);
        expect(await labelsOf(app.session, deviceKey)).toEqual(labels);
        await openGallery(app.session);
        expect(await tileCount(app.session)).toBe(1);
        expect(await safetyCopies(app.session)).toEqual([]);
        await quit(app, home);
      });
    },
  );

  it(
    "after a kill right after the confirmation lose nothing confirmed, and bar nothing",
    { timeout: forLaunches(4) },
    async () => {
      const home = await makeHome();
      const confirmed = "Confirmed after the backup";
      const restoreKilled = async (app: EngineApp, hold: string) => {
        await openDailyRestore(app.session);
        await chooseNewestDay(app.session);
        await app.session.execute(hold);
        await pressButton(app.session, "确认替换", ".backup-dialog");
        await app.session.waitFor("the restore held", "return window.__restoreHeld === true;");
        process.kill(app.pid, "SIGKILL");
        await app.close().catch(() => {});
        await processTreeGone(home);
      };
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        await dailyBackupSaved(app.session);
        await perform(app.session, { kind: "add", title: confirmed, text: "Kept text" }, "");
        expect(await labelsOf(app.session, deviceKey)).toContain(confirmed);

        // Killed while the replaced records wait for the shell's mirror to confirm them.
        await restoreKilled(app, HOLD_MIRROR);
        app = await startEngineApp(home);
        expect(await labelsOf(app.session, deviceKey)).toContain(confirmed);
        expect(await safetyCopies(app.session)).toHaveLength(1);
        await openDailyRestore(app.session);
        // The replacement never counted: the copy holds today's records and goes unsaid.
        await until("the copy dropped", async () => (await safetyCopies(app.session)).length === 0);
        expect(await leftoverNotice(app.session)).toBeNull();
        await chooseNewestDay(app.session);
        await pressButton(app.session, "关闭", ".backup-dialog");
        await pressButton(app.session, "关闭设置");

        // Killed once the mirror confirmed the backup's records, before the copy was dropped.
        await restoreKilled(app, HOLD_COPY_CLEAR);
        app = await startEngineApp(home);
        expect(await labelsOf(app.session, deviceKey)).not.toContain(confirmed);
        const copies = await safetyCopies(app.session);
        expect(copies).toHaveLength(1);
        const copy = copies[0]!.payload as { localStorage: Record<string, string> };
        const inCopy = await decryptVault(parseEnvelope(copy.localStorage[KEY_VAULT]!), deviceKey);
        expect(inCopy.items.map((item) => item.label)).toContain(confirmed);
        await openDailyRestore(app.session);
        const notice = await app.session.waitFor<string>(
          "the leftover notice",
          "return document.querySelector('.backup-leftover span')?.textContent || null;",
        );
        expect(notice).toContain(LEFTOVER_START + "现在的话术和笔记");
        // Today's records are kept without putting the copy back, and the next restore is open.
        await pressButton(app.session, "保留现在的内容", ".backup-leftover");
        await app.session.waitFor(
          "the notice gone",
          "return !document.querySelector('.backup-leftover');",
        );
        expect(await safetyCopies(app.session)).toEqual([]);
        await chooseNewestDay(app.session);
        await quit(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );

  it(
    "over damaged IndexedDB files open the phrases, say the pictures are unreadable and bring them back",
    { timeout: forLaunches(4) },
    async () => {
      const home = await makeHome();
      try {
        let app = await startEngineApp(home);
        const deviceKey = await seedVault(app.session, seeded);
        await openGallery(app.session);
        const png = await readFile(resolve(REPO, "tests/fixtures/picture-64x48.png"));
        await addPicture(app.session, "kept.png", png);
        await waitForTiles(app.session, 1);
        // Today's backup with the picture in it: the attempt after this load.
        await rm(join(home.dataDir, "backups"), { recursive: true, force: true });
        await reloadPage(app.session);
        await dailyBackupSaved(app.session);
        await quit(app, home);

        const damaged = (await filesUnder(join(home.dataDir, "webkit"))).filter((path) =>
          /indexeddb/i.test(path),
        );
        expect(damaged.length).toBeGreaterThan(0);
        for (const path of damaged) {
          await writeFile(path, randomBytes(Math.max(4096, (await stat(path)).size)));
        }

        app = await startEngineApp(home);
        expect(await pageOpened(app.session)).toBe("full");
        expect(await labelsOf(app.session, deviceKey)).toEqual(["Seed one"]);
        await app.session.waitFor(
          "the phrase in the list",
          "return document.querySelector('.native-list')?.textContent.includes('Seed one');",
        );
        await openGallery(app.session);
        await app.session.waitFor(
          "the pictures said unreadable",
          "return document.querySelector('.image-gallery')?.textContent.includes(arguments[0]);",
          undefined,
          [libraryMessages.damaged],
        );
        await pressButton(app.session, "从自动备份恢复图片", ".image-gallery");
        await app.session.waitFor(
          "the day found",
          "const text = document.querySelector('.picture-restore')?.textContent ?? '';" +
            "return /找到 \\d+月\\d+日 的自动备份，含 1 张图片。/.test(text);",
        );
        await pressButton(app.session, "确认恢复图片", ".image-gallery");
        await waitForTiles(app.session, 1);
        await quit(app, home);

        app = await startEngineApp(home);
        expect(await labelsOf(app.session, deviceKey)).toEqual(["Seed one"]);
        await openGallery(app.session);
        await waitForTiles(app.session, 1);
        await quit(app, home);
      } finally {
        await endInstances(home);
      }
    },
  );
});
