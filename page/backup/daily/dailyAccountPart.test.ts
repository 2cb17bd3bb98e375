import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { enableAccountEncryption } from "../../crypto/accountMigration";
import { newDeviceKey, writeDeviceKey } from "../../crypto/deviceKey";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { KEY_ACCOUNT_LOCK, KEY_THEME, KEY_TOTP } from "../../storage/storageKeys";
import { reopenWrites } from "../../storage/writeGate";
import { lockPhase, readEncryptedLock } from "../../crypto/accountLock";
import { backupsResealOwed, markLockMigrating } from "../../crypto/encryptedLock";
import { OLD_BACKUPS_LEFT_OPEN } from "../../accounts";
import { resealOwedBackups, sealDailyBackupsAccountPart } from "./dailyAccountPart";
import { dailyBackupName } from "./dailyFile";
import { readDailyBackup } from "./dailyRead";
import { dailyBackupSettled, runDailyBackup } from "./dailyRun";
import { ACCOUNT_AREA_KEYS } from "../../crypto/accountStores";
import { restoreSnapshot } from "../restore/restore";
import type { DataSnapshot } from "../snapshot/snapshot";
import { takeSnapshot } from "../snapshot/takeSnapshot";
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
  reopenWrites();
  vi.unstubAllGlobals();
});

type DailyFile = { savedAt: number; payload: DataSnapshot };
const fileOf = (store: MemoryBackupStore, time: number) =>
  JSON.parse(store.files.get(dailyBackupName(time))!) as DailyFile;

/** The lock record as a file must hold it: without the re-seal this install owes. */
function omitDebt(lock: Record<string, unknown>): Record<string, unknown> {
  const { resealOwed: _owed, ...rest } = lock;
  return rest;
}

/** The payload of a daily file the desktop store saves now. */
async function dailyPayloadNow(): Promise<DataSnapshot> {
  const store = new MemoryBackupStore();
  await runDailyBackup(store, true, () => noon, storage);
  return fileOf(store, noon).payload;
}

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

/** The file's text with its account part put back as `before` held it. */
function withAccountPartOf(text: string, before: DailyFile): string {
  const file = JSON.parse(text) as DailyFile;
  for (const key of ACCOUNT_AREA_KEYS) {
    const value = before.payload.localStorage[key];
    if (value === undefined) delete file.payload.localStorage[key];
    else file.payload.localStorage[key] = value;
  }
  return JSON.stringify(file);
}

describe("daily backups once the account password is switched on", () => {
  it("give every day, today's included, the locked account part in place and nothing else", async () => {
    const store = new MemoryBackupStore();
    expect(await runDailyBackup(store, true, () => noon - DAY, storage)).toBe("saved");
    expect(await runDailyBackup(store, true, () => noon, storage)).toBe("saved");
    const todayText = store.files.get(dailyBackupName(noon))!;
    const older = fileOf(store, noon - DAY);
    expect(await itemsIn(older, deviceKey)).toEqual([login]);
    // A store the area no longer has goes from the older day too.
    older.payload.localStorage[KEY_TOTP] = "codes under the device key";
    store.files.set(dailyBackupName(noon - DAY), JSON.stringify(older));
    store.files.set("quillet-auto-2026-12-01.json", "not a backup");
    // Changed after today's backup: a re-seal must not take today's again from what is here now.
    storage.setItem(KEY_THEME, "light");
    await seedPictures({ meta: [{ id: "p2" }], blobs: [{ id: "p2", ciphertext: bytes(4) }] });

    const { dataKey } = await enableAccountEncryption(
      { deviceKey, password: PASSWORD, email: "" },
      storage,
    );
    await sealDailyBackupsAccountPart(store, storage);

    const today = fileOf(store, noon);
    const sealed = fileOf(store, noon - DAY);
    const lock = storage.getItem(KEY_ACCOUNT_LOCK)!;
    expect(JSON.parse(lock)).toMatchObject({ resealOwed: true });
    for (const file of [today, sealed]) {
      expect(await itemsIn(file, deviceKey)).toBe("保险箱数据无法读取，数据没有改动");
      expect(await itemsIn(file, dataKey)).toEqual([login]);
      // The debt is this install's: the files hold the lock record without it.
      expect(JSON.parse(file.payload.localStorage[KEY_ACCOUNT_LOCK]!)).toEqual(
        omitDebt(JSON.parse(lock) as Record<string, unknown>),
      );
    }
    // Today's text is its own but for the account part, byte for byte.
    const todayBefore = JSON.parse(todayText) as DailyFile;
    expect(withAccountPartOf(store.files.get(dailyBackupName(noon))!, todayBefore)).toBe(todayText);
    expect(today.payload.localStorage[KEY_THEME]).toBe("dark");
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
    await expect(sealDailyBackupsAccountPart(store, storage)).rejects.toThrow(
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
    await expect(resealOwedBackups(store, storage)).rejects.toThrow(OLD_BACKUPS_LEFT_OPEN);
    expect(backupsResealOwed(storage)).toBe(true);
    expect(await itemsIn(fileOf(store, noon - DAY), deviceKey)).toEqual([login]);

    // The next one seals them and clears it; later ones have nothing to do.
    store.saveError = null;
    await resealOwedBackups(store, storage);
    expect(backupsResealOwed(storage)).toBe(false);
    expect(readEncryptedLock(storage)).not.toHaveProperty("resealOwed");
    expect(await itemsIn(fileOf(store, noon - DAY), deviceKey)).toBe(
      "保险箱数据无法读取，数据没有改动",
    );
    expect(await itemsIn(fileOf(store, noon - DAY), dataKey)).toEqual([login]);
    // Today's backup is left to the next attempt, which takes the sealed stores.
    expect([...store.files.keys()]).toEqual([dailyBackupName(noon - DAY)]);
    const saved = new Map(store.files);
    await resealOwedBackups(store, storage);
    expect(store.files).toEqual(saved);
  });

  it("waits while the migration is unfinished, which only an unlock completes", async () => {
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon - DAY, storage);
    await enableAccountEncryption({ deviceKey, password: PASSWORD, email: "" }, storage);
    await markLockMigrating(storage);
    const before = new Map(store.files);
    await resealOwedBackups(store, storage);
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

describe("a re-seal owed on this install", () => {
  const switchOn = () =>
    enableAccountEncryption({ deviceKey, password: PASSWORD, email: "" }, storage);
  const storedLock = () =>
    JSON.parse(storage.getItem(KEY_ACCOUNT_LOCK)!) as Record<string, unknown>;

  it.each([
    ["a full backup file", false, "full-backup-file"],
    ["a daily backup file", false, "daily-backup-file"],
    ["the safety copy kept beside the page", true, "page-storage"],
  ] as const)("into %s: carried %s", async (_kind, carried, destination) => {
    await switchOn();
    const snapshot =
      destination === "daily-backup-file"
        ? await dailyPayloadNow()
        : await takeSnapshot(destination, storage);
    const lock = JSON.parse(snapshot.localStorage[KEY_ACCOUNT_LOCK]!) as Record<string, unknown>;
    expect(lock).toEqual(carried ? storedLock() : omitDebt(storedLock()));
  });

  it("is not brought in by an older day that still carries it, and today's file stays", async () => {
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon - DAY, storage);
    await switchOn();
    await resealOwedBackups(store, storage);
    expect(await runDailyBackup(store, true, () => noon, storage)).toBe("saved");
    // The older day as earlier builds sealed it, the debt in its lock record.
    const older = fileOf(store, noon - DAY);
    const lockText = older.payload.localStorage[KEY_ACCOUNT_LOCK]!;
    older.payload.localStorage[KEY_ACCOUNT_LOCK] = JSON.stringify({
      ...(JSON.parse(lockText) as object),
      resealOwed: true,
    });
    store.files.set(dailyBackupName(noon - DAY), JSON.stringify(older));
    const files = new Map(store.files);

    await restoreSnapshot(await readDailyBackup(store, dailyBackupName(noon - DAY)));
    reopenWrites();
    expect(storage.getItem(KEY_ACCOUNT_LOCK)).toBe(lockText);
    expect(backupsResealOwed(storage)).toBe(false);
    await resealOwedBackups(store, storage);
    expect(store.files).toEqual(files);
  });

  it("outlives a restore, so the days still open are sealed under the restored lock", async () => {
    await switchOn();
    const backup = await takeSnapshot("full-backup-file", storage);
    expect(backupsResealOwed(storage)).toBe(true);
    await restoreSnapshot(backup);
    expect(backupsResealOwed(storage)).toBe(true);
    expect(omitDebt(storedLock())).toEqual(
      JSON.parse(backup.localStorage[KEY_ACCOUNT_LOCK]!) as Record<string, unknown>,
    );
  });
});
