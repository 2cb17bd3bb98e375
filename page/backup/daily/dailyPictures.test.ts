import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newDeviceKey, writeDeviceKey } from "../../crypto/deviceKey";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { addStoredPictures, storedPictureTitles } from "../../images/testing/storedPictures";
import { KEY_THEME } from "../../storage/storageKeys";
import { DamagingIndexedDb } from "../../vault/testing/damagingIndexedDb";
import { IMAGES_DB, THUMBS_DB } from "../snapshot/snapshot";
import { MemoryBackupStore } from "../testing/memoryBackupStore";
import { readDatabase } from "../testing/pictures";
import { newestDailyPictures, picturesDamaged, putBackDailyPictures } from "./dailyPictures";
import { runDailyBackup } from "./dailyRun";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const deviceKey = newDeviceKey();
const noon = new Date(2026, 11, 15, 12, 0).getTime();
const DAY = 24 * 60 * 60 * 1000;
let engine: DamagingIndexedDb;
let storage: MemoryStorage;

beforeEach(async () => {
  engine = new DamagingIndexedDb();
  storage = new MemoryStorage();
  vi.stubGlobal("indexedDB", engine.factory());
  vi.stubGlobal("localStorage", storage);
  await writeDeviceKey(deviceKey, storage);
  storage.setItem(KEY_THEME, "dark");
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("the pictures put back alone from a daily backup", () => {
  it("replace a damaged picture database with the newest day whose pictures open here", async () => {
    const backups = new MemoryBackupStore();
    // The days were saved by this install before its picture database broke, and the newest
    // by another install, whose pictures do not open with this key.
    vi.stubGlobal("indexedDB", new IDBFactory());
    await writeDeviceKey(deviceKey, storage);
    await addStoredPictures(deviceKey, ["older"]);
    expect(await runDailyBackup(backups, true, () => noon)).toBe("saved");
    await addStoredPictures(deviceKey, ["newer"]);
    expect(await runDailyBackup(backups, true, () => noon + DAY)).toBe("saved");
    vi.stubGlobal("indexedDB", new IDBFactory());
    const elsewhere = newDeviceKey();
    await writeDeviceKey(elsewhere, storage);
    await addStoredPictures(elsewhere, ["elsewhere"]);
    expect(await runDailyBackup(backups, true, () => noon + 2 * DAY)).toBe("saved");
    vi.stubGlobal("indexedDB", engine.factory());

    engine.damaged.add(IMAGES_DB);
    engine.damaged.add(THUMBS_DB);
    expect(await picturesDamaged()).toBe(true);
    const found = await newestDailyPictures(backups, deviceKey);
    expect(found).toMatchObject({ label: "12月16日", count: 2 });
    const settingsBefore = JSON.stringify(storage.writes);

    await putBackDailyPictures(found!);
    expect(await storedPictureTitles(deviceKey)).toEqual(["newer", "older"]);
    expect((await readDatabase(THUMBS_DB))?.thumbs).toEqual([]);
    expect(JSON.stringify(storage.writes)).toBe(settingsBefore);
  });

  it("leave a picture database that opens as it is, and find nothing in days without pictures", async () => {
    const backups = new MemoryBackupStore();
    expect(await runDailyBackup(backups, true, () => noon)).toBe("saved");
    expect(await newestDailyPictures(backups, deviceKey)).toBeNull();

    await addStoredPictures(deviceKey, ["kept"]);
    expect(await runDailyBackup(backups, true, () => noon + DAY)).toBe("saved");
    const found = await newestDailyPictures(backups, deviceKey);
    await addStoredPictures(deviceKey, ["added since"]);
    await expect(putBackDailyPictures(found!)).rejects.toThrow("不需要恢复");
    expect(await storedPictureTitles(deviceKey)).toEqual(["added since", "kept"]);
  });

  it("delete nothing on a full disk, which is no damage, and say the disk is full", async () => {
    const backups = new MemoryBackupStore();
    await addStoredPictures(deviceKey, ["kept"]);
    await runDailyBackup(backups, true, () => noon);
    const found = await newestDailyPictures(backups, deviceKey);
    await addStoredPictures(deviceKey, ["added since"]);
    engine.full = true;
    await expect(putBackDailyPictures(found!)).rejects.toThrow(
      "没能恢复图片（磁盘空间不够），请再试一次。",
    );
    engine.full = false;
    expect(await storedPictureTitles(deviceKey)).toEqual(["added since", "kept"]);
  });
});
