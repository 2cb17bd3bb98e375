import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { enableAccountEncryption } from "../../crypto/accountMigration";
import { newDeviceKey, writeDeviceKey } from "../../crypto/deviceKey";
import { MemoryStorage } from "../../crypto/testing/memoryStorage";
import { KEY_ACCOUNT_LOCK, KEY_THEME, KEY_TOTP } from "../../vault/storageKeys";
import { lockPhase, readEncryptedLock } from "../../crypto/accountLock";
import { backupsResealOwed, markLockMigrating } from "../../crypto/encryptedLock";
import {
  OLD_BACKUPS_LEFT_OPEN,
  resealOwedBackups,
  sealDailyBackupsAccountPart,
} from "./dailyAccountPart";
import { dailyBackupName } from "./dailyFile";
import { dailyBackupSettled, runDailyBackup } from "./dailyRun";
import type { DataSnapshot } from "../snapshot/snapshot";
import { MemoryBackupStore } from "../testing/memoryBackupStore";
import { bytes, seedPictures } from "../testing/pictures";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
  LOCK_WRAP_ITERATIONS: 1000,
}));

const PASSWORD = "账号页的密码-2026";
const DAY = 24 * 60 * 60 * 1000;
const noon = new Date(2026, 11, 15, 12, 0).getTime();
const deviceKey = newDeviceKey();
const login = { id: "login-1", type: "login", name: "Seeded shop", password: "pw" };
let storage: MemoryStorage;

beforeEach(async () => {
  storage = new MemoryStorage();
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("localStorage", storage);
  vi.stubGlobal("window", new EventTarget());
  await writeDeviceKey(deviceKey, storage);
  storage.setItem(KEY_THEME, "dark");
  await openAccountItemStore(deviceKey, storage).replaceAll([login]);
  await seedPictures({ meta: [{ id: "p1" }], blobs: [{ id: "p1", ciphertext: bytes(1, 2, 3) }] });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

type DailyFile = { savedAt: number; payload: DataSnapshot };
const fileOf = (store: MemoryBackupStore, time: number) =>
  JSON.parse(store.files.get(dailyBackupName(time))!) as DailyFile;

/** The account items the file's stores give with the key text, or the read's failure. */
async function itemsIn(file: DailyFile, keyText: string): Promise<unknown> {
  const settings = new MemoryStorage();
  for (const [key, value] of Object.entries(file.payload.localStorage)) {
    settings.setItem(key, value);
  }
  return openAccountItemStore(keyText, settings)
    .list()
    .catch((failure: Error) => failure.message);
}

describe("daily backups once the account password is switched on", () => {
  it("take today's backup again and give older days the locked account part only", async () => {
    const store = new MemoryBackupStore();
    expect(await runDailyBackup(store, true, () => noon - DAY, storage)).toBe("saved");
    expect(await runDailyBackup(store, true, () => noon, storage)).toBe("saved");
    const older = fileOf(store, noon - DAY);
    expect(await itemsIn(older, deviceKey)).toEqual([login]);
    // A store the area no longer has goes from the older day too.
    older.payload.localStorage[KEY_TOTP] = "codes under the device key";
    store.files.set(dailyBackupName(noon - DAY), JSON.stringify(older));
    store.files.set("quillet-auto-2026-12-01.json", "not a backup");

    const { dataKey } = await enableAccountEncryption(
      { deviceKey, password: PASSWORD, email: "" },
      storage,
    );
    await sealDailyBackupsAccountPart(store, storage, () => noon + 1000);

    const today = fileOf(store, noon);
    expect(today.savedAt).toBe(noon + 1000);
    const sealed = fileOf(store, noon - DAY);
    for (const file of [today, sealed]) {
      expect(await itemsIn(file, deviceKey)).toBe("保险箱数据无法读取，数据没有改动");
      expect(await itemsIn(file, dataKey)).toEqual([login]);
      expect(file.payload.localStorage[KEY_ACCOUNT_LOCK]).toBe(storage.getItem(KEY_ACCOUNT_LOCK));
    }
    // The older day keeps its own time, settings and picture references.
    expect(sealed.savedAt).toBe(older.savedAt);
    expect(sealed.payload.indexedDB).toEqual(older.payload.indexedDB);
    expect(sealed.payload.localStorage[KEY_THEME]).toBe("dark");
    expect(sealed.payload.localStorage).not.toHaveProperty(KEY_TOTP);
    expect(store.files.get("quillet-auto-2026-12-01.json")).toBe("not a backup");
  });

  it("say so when a backup could not be rewritten", async () => {
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon - DAY, storage);
    await enableAccountEncryption({ deviceKey, password: PASSWORD, email: "" }, storage);
    store.saveError = new Error("No space left on device (os error 28)");
    await expect(sealDailyBackupsAccountPart(store, storage, () => noon)).rejects.toThrow(
      OLD_BACKUPS_LEFT_OPEN,
    );
  });

  it("wait for an attempt that began before the switch to end", async () => {
    const store = new MemoryBackupStore();
    const events: string[] = [];
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    let reached = () => {};
    const saving = new Promise<void>((resolve) => (reached = resolve));
    const save = store.save.bind(store);
    store.save = async (name, text) => {
      reached();
      await gate;
      await save(name, text);
      events.push("saved");
    };
    const early = runDailyBackup(store, true, () => noon, storage);
    await saving;
    const settled = dailyBackupSettled().then(() => events.push("settled"));
    release();
    await Promise.all([early, settled]);
    expect(events).toEqual(["saved", "settled"]);
  });
});

describe("the re-seal owed by a switch-on", () => {
  it("is recorded by the write that switches the mode and kept until a run succeeds", async () => {
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon - DAY, storage);
    const lockWrites: string[] = [];
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key, value) => {
      if (key === KEY_ACCOUNT_LOCK) lockWrites.push(value);
      setItem(key, value);
    };
    const { dataKey } = await enableAccountEncryption(
      { deviceKey, password: PASSWORD, email: "" },
      storage,
    );
    const first = JSON.parse(lockWrites[0]!) as { phase: string; resealOwed?: boolean };
    expect(first).toMatchObject({ phase: "migrating", resealOwed: true });
    expect(lockPhase(storage)).toBe("ready");
    expect(backupsResealOwed(storage)).toBe(true);

    // A start whose backups cannot be written keeps the debt.
    store.saveError = new Error("No space left on device (os error 28)");
    await expect(resealOwedBackups(store, storage, () => noon)).rejects.toThrow(
      OLD_BACKUPS_LEFT_OPEN,
    );
    expect(backupsResealOwed(storage)).toBe(true);
    expect(await itemsIn(fileOf(store, noon - DAY), deviceKey)).toEqual([login]);

    // The next one seals them and clears it; later ones have nothing to do.
    store.saveError = null;
    await resealOwedBackups(store, storage, () => noon);
    expect(backupsResealOwed(storage)).toBe(false);
    expect(readEncryptedLock(storage)).not.toHaveProperty("resealOwed");
    for (const time of [noon - DAY, noon]) {
      expect(await itemsIn(fileOf(store, time), deviceKey)).toBe(
        "保险箱数据无法读取，数据没有改动",
      );
      expect(await itemsIn(fileOf(store, time), dataKey)).toEqual([login]);
    }
    const saved = new Map(store.files);
    await resealOwedBackups(store, storage, () => noon + DAY);
    expect(store.files).toEqual(saved);
  });

  it("waits while the migration is unfinished, which only an unlock completes", async () => {
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon - DAY, storage);
    await enableAccountEncryption({ deviceKey, password: PASSWORD, email: "" }, storage);
    await markLockMigrating(storage);
    const before = new Map(store.files);
    await resealOwedBackups(store, storage, () => noon);
    expect(store.files).toEqual(before);
    expect(backupsResealOwed(storage)).toBe(true);
  });

  it("is not left by a switch-on that failed", async () => {
    storage.setItem(KEY_TOTP, "not readable with the device key");
    await expect(
      enableAccountEncryption({ deviceKey, password: PASSWORD, email: "" }, storage),
    ).rejects.toThrow();
    expect(storage.getItem(KEY_ACCOUNT_LOCK)).toBeNull();
    expect(backupsResealOwed(storage)).toBe(false);
  });
});
