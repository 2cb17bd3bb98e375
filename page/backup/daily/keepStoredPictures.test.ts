import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { wellFormedLogin, wellFormedTotpAccount } from "../../accounts/testing/records";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { newDeviceKey, readDeviceKey, writeDeviceKey } from "../../crypto/deviceKey";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { writeEncryptedLock } from "../../crypto/encryptedLock";
import { newRecoveryCode } from "../../crypto/lockWrap";
import { openTotpStore } from "../../crypto/totpStore";
import { sealVaultText } from "../../vault/vaultEnvelope";
import { openTestImageStore, testPicture } from "../../images/testing/pictureStore";
import { buildVault } from "../../vault/document";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_DEVICE_KEY,
  KEY_VAULT,
} from "../../storage/storageKeys";
import { reopenWrites } from "../../storage/writeGate";
import { dailyBackupName } from "./dailyFile";
import { readDailyBackup } from "./dailyRead";
import { runDailyBackup } from "./dailyRun";
import {
  addBackConfirmText,
  dayCountsText,
  dayLabel,
  readDaySummary,
  summarizeDay,
} from "./daySummary";
import { keepStoredPictures } from "./keepStoredPictures";
import { restoreSnapshot } from "../restore/restore";
import { MemoryBackupStore } from "../testing/memoryBackupStore";
import { readDatabase } from "../testing/pictures";
import { THUMBS_DB } from "../snapshot/snapshot";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

let storage: MemoryStorage;
let ids: number;
const deviceKey = newDeviceKey();
const noon = new Date(2026, 11, 15, 12, 5).getTime();
const idMaker = () => `picture-${++ids}`;
const thumbnailMaker = async () => new Blob([new Uint8Array([9, 9])], { type: "image/webp" });
const pictureStore = () =>
  openTestImageStore(deviceKey, globalThis.indexedDB, { idMaker, thumbnailMaker });

beforeEach(async () => {
  storage = new MemoryStorage();
  ids = 0;
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("localStorage", storage);
  await writeDeviceKey(deviceKey, storage);
});

afterEach(() => {
  reopenWrites();
  vi.unstubAllGlobals();
});

describe("a day's backup over lost data", () => {
  it("brings the day back and keeps the stored pictures it lacks, with their thumbnails", async () => {
    const backups = new MemoryBackupStore();
    const pictures = await pictureStore();
    await pictures.add(testPicture(1), "备份里的");
    expect(await runDailyBackup(backups, true, () => noon)).toBe("saved");
    await pictures.createFolder("发票");
    await pictures.add(testPicture(2), "后加的", "发票");
    await pictures.getThumb("picture-2");
    storage.clear(); // local storage and the device key are gone; the pictures are not

    const day = await readDailyBackup(backups, dailyBackupName(noon));
    const kept = await keepStoredPictures(day);
    expect([kept.kept, kept.unreadable]).toEqual([1, 0]);
    await restoreSnapshot(kept.snapshot);

    expect(await readDeviceKey(storage)).toBe(deviceKey);
    const restored = await openTestImageStore(deviceKey, globalThis.indexedDB);
    expect((await restored.list()).map((p) => [p.title, p.folder]).sort()).toEqual([
      ["后加的", "发票"],
      ["备份里的", undefined],
    ]);
    expect((await restored.listFolders()).map((f) => f.name)).toEqual(["发票"]);
    const thumbs = (await readDatabase(THUMBS_DB))?.thumbs ?? [];
    expect(thumbs.map((t) => (t as { id: string }).id)).toEqual(["picture-2"]);
  });

  it("leaves the day as it is when nothing is stored that it lacks", async () => {
    const backups = new MemoryBackupStore();
    const pictures = await pictureStore();
    await pictures.add(testPicture(1), "备份里的");
    await runDailyBackup(backups, true, () => noon);
    const day = await readDailyBackup(backups, dailyBackupName(noon));
    const kept = await keepStoredPictures(day);
    expect([kept.kept, kept.unreadable]).toEqual([0, 0]);
    expect(kept.snapshot.indexedDB["quillet-images"]).toEqual(day.indexedDB["quillet-images"]);
  });
});

describe("what a day's backup holds", () => {
  it("counts live phrases, accounts (vault notes and account rows) and pictures, with the time", async () => {
    const backups = new MemoryBackupStore();
    const items = [
      { id: "a", kind: "snippet" as const, label: "问候", secret: "您好" },
      { id: "b", kind: "snippet" as const, label: "道别", secret: "再见" },
      { id: "c", kind: "snippet" as const, label: "删掉的", secret: "x", deletedAt: 5 },
      { id: "d", kind: "secret" as const, label: "备注", secret: "y" },
    ];
    storage.setItem(KEY_VAULT, await sealVaultText(buildVault(items, undefined, 1), deviceKey));
    await openAccountItemStore(deviceKey, storage).replaceAll([wellFormedLogin]);
    await openTotpStore(deviceKey, storage).replaceAll([wellFormedTotpAccount]);
    await (await pictureStore()).add(testPicture(1), "图");
    await runDailyBackup(backups, true, () => noon);

    const name = dailyBackupName(noon);
    const summary = await readDaySummary(backups, name);
    expect(summary).toEqual({
      savedAt: noon,
      phrases: 2,
      accounts: 3,
      accountsLocked: false,
      pictures: 1,
    });
    expect(dayLabel(name, summary) + " · " + dayCountsText(summary)).toBe(
      "12月15日 12:05 · 2 条话术、3 个账号、1 张图片",
    );
  });

  it("says which counts the day's key cannot tell", async () => {
    const unreadable = { [KEY_VAULT]: "{}", [KEY_ACCOUNT_ITEMS]: "{}" };
    // Accounts sealed under the account password's data key, not under the device key.
    const locked = new MemoryStorage();
    await writeEncryptedLock(
      "ready",
      "the-data-key",
      "账号页的密码-2026",
      newRecoveryCode(),
      "",
      locked,
    );
    await openAccountItemStore("the-data-key", locked).replaceAll([wellFormedLogin]);
    const lockedSettings = {
      [KEY_DEVICE_KEY]: deviceKey,
      [KEY_ACCOUNT_LOCK]: locked.getItem(KEY_ACCOUNT_LOCK)!,
      [KEY_ACCOUNT_ITEMS]: locked.getItem(KEY_ACCOUNT_ITEMS)!,
    };
    const cases = [
      { settings: {}, text: "0 条话术、0 个账号、0 张图片" },
      { settings: unreadable, text: "话术读不出、账号读不出、0 张图片" },
      { settings: lockedSettings, text: "0 条话术、账号已用密码加密、0 张图片" },
    ];
    for (const c of cases) {
      const stored = await summarizeDay({ localStorage: c.settings, indexedDB: {} }, undefined);
      expect(dayCountsText(stored)).toBe(c.text);
      expect(dayLabel(dailyBackupName(noon), stored)).toBe("12月15日");
    }
  });

  it("says what comes back and which stored pictures stay", () => {
    const summary = { savedAt: noon, phrases: 3, accounts: 1, accountsLocked: false, pictures: 0 };
    expect(addBackConfirmText("12月15日 12:05", summary, 2, 1)).toBe(
      "继续会用 12月15日 12:05 的备份恢复 3 条话术、1 个账号、0 张图片。" +
        "本机现有、这份备份里没有的 2 张图片会留下，名字和目录不变。" +
        "另有 1 张图片用这份备份的密钥打不开，不会保留。" +
        "恢复前会先留一份现有内容，出错会自动恢复。",
    );
  });
});
