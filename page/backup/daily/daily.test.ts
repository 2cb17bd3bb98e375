import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newDeviceKey, writeDeviceKey } from "../../crypto/deviceKey";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import {
  KEY_AUTO_BACKUP_LAST_ERROR,
  KEY_DEVICE_KEY,
  KEY_THEME,
  KEY_WEB_BACKUPS,
} from "../../storage/storageKeys";
import { reopenWrites } from "../../storage/writeGate";
import { dailyBackupName, imageFileName, isImageRef } from "./dailyFile";
import { autoBackupErrorText, backupSizeText, dailyBackupLabel } from "./dailyLabels";
import { DAILY_IMAGE_BROKEN, dailyBackupSize, readDailyBackup } from "./dailyRead";
import { backupFailureReason, pruneBackupImages, runDailyBackup } from "./dailyRun";
import { backupsToDrop, webBackupStore } from "./dailyStores";
import { NOT_QUILLET_BACKUP } from "../errors";
import { inTransaction, openDatabase } from "../idb";
import { restoreSnapshot } from "../restore/restore";
import { IMAGES_DB, type DataSnapshot } from "../snapshot/snapshot";
import { MemoryBackupStore } from "../testing/memoryBackupStore";
import { bytes, readDatabase, seedPictures } from "../testing/pictures";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

let storage: MemoryStorage;
const deviceKey = newDeviceKey();
const DAY = 24 * 60 * 60 * 1000;
const noon = new Date(2026, 11, 15, 12, 0).getTime();

beforeEach(async () => {
  storage = new MemoryStorage();
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("localStorage", storage);
  await writeDeviceKey(deviceKey, storage);
  storage.setItem(KEY_THEME, "dark");
});

afterEach(() => {
  reopenWrites();
  vi.unstubAllGlobals();
});

const picture = (id: string, ...values: number[]) => ({
  id,
  iv: "aXY=",
  ciphertext: bytes(...values),
});
const metaOf = (id: string) => ({ id, name: `${id}.png` });

function parsed(store: MemoryBackupStore, time: number) {
  return JSON.parse(store.files.get(dailyBackupName(time))!) as Record<string, unknown> & {
    payload: DataSnapshot;
  };
}

async function deleteBlob(id: string): Promise<void> {
  const db = await openDatabase(IMAGES_DB, 1, () => {});
  await inTransaction(db, ["blobs"], "readwrite", (tx) => tx.objectStore("blobs").delete(id));
  db.close();
}

describe("daily backup attempts", () => {
  it("writes one file a local day, and a new one after midnight", async () => {
    const store = new MemoryBackupStore();
    const late = new Date(2026, 11, 15, 23, 59).getTime();
    expect(await runDailyBackup(store, true, () => noon)).toBe("saved");
    expect(await runDailyBackup(store, true, () => late)).toBe("skipped");
    expect([...store.files.keys()]).toEqual(["quillet-auto-2026-12-15.json"]);
    expect(await runDailyBackup(store, true, () => late + 2 * 60_000)).toBe("saved");
    expect([...store.files.keys()]).toContain("quillet-auto-2026-12-16.json");
    expect(await runDailyBackup(store, false, () => noon + 5 * DAY)).toBe("skipped");
  });

  it("writes version 1 without pictures: settings with the device key as text", async () => {
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon);
    const file = parsed(store, noon);
    expect(file).toMatchObject({ format: "quillet-auto-backup", version: 1, savedAt: noon });
    expect(file).not.toHaveProperty("imageBytes");
    expect(file.payload.localStorage[KEY_DEVICE_KEY]).toBe(deviceKey);
    expect(file.payload.indexedDB).toEqual({});
  });

  it("writes version 2 with each picture once as a file, and reads it back byte for byte", async () => {
    await seedPictures({
      meta: [{ id: "settings", salt: "c2FsdA==" }, metaOf("p1"), metaOf("p2")],
      blobs: [picture("p1", 1, 2, 3), picture("p2", 1, 2, 3, 4, 5)],
      thumbs: [{ id: "p1", bytes: bytes(9) }],
    });
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon);
    const file = parsed(store, noon);
    expect(file).toMatchObject({ version: 2, imageBytes: 8 });
    const blobs = file.payload.indexedDB[IMAGES_DB]!.blobs as { ciphertext: unknown }[];
    expect(blobs.every((record) => isImageRef(record.ciphertext))).toBe(true);
    expect(file.payload.indexedDB).not.toHaveProperty("quillet-image-thumbs");
    expect(store.pictureSaves).toHaveLength(2);

    // The next day lists both files with their sizes and saves none again.
    await runDailyBackup(store, true, () => noon + DAY);
    expect(store.pictureSaves).toHaveLength(2);

    const snapshot = await readDailyBackup(store, dailyBackupName(noon));
    const first = snapshot.indexedDB[IMAGES_DB]!.blobs[0] as { ciphertext: { $b64: string } };
    expect(first.ciphertext).toEqual({ $b64: "AQID" });
    await restoreSnapshot(snapshot);
    const images = await readDatabase(IMAGES_DB);
    const restored = images!.blobs[0] as { ciphertext: ArrayBuffer };
    expect(new Uint8Array(restored.ciphertext)).toEqual(new Uint8Array([1, 2, 3]));
  });

  it("leaves out a picture whose bytes vanished while the attempt ran, meta and ref alike", async () => {
    const ids = ["p1", "p2", "p3", "p4", "p5"];
    await seedPictures({
      meta: [{ id: "folders" }, ...ids.map(metaOf)],
      blobs: ids.map((id, index) => picture(id, index + 1)),
    });
    const store = new MemoryBackupStore();
    let deleted = false;
    store.beforePictureSave = async () => {
      if (deleted) return;
      deleted = true;
      await deleteBlob("p5"); // its key is read already; its batch comes later
    };
    expect(await runDailyBackup(store, true, () => noon)).toBe("saved");
    const records = parsed(store, noon).payload.indexedDB[IMAGES_DB]!;
    expect(records.blobs.map((r) => (r as { id: string }).id)).toEqual(ids.slice(0, 4));
    expect(records.meta.map((r) => (r as { id: string }).id)).toEqual([
      "folders",
      ...ids.slice(0, 4),
    ]);
    expect(parsed(store, noon).imageBytes).toBe(4);
    const lost = await imageFileName(new Uint8Array([5]));
    expect(store.files.get(dailyBackupName(noon))).not.toContain(lost);
  });

  it("notes a failure with its time and reason, and clears it after the next save", async () => {
    const store = new MemoryBackupStore();
    store.saveError = new Error("No space left on device (os error 28)");
    expect(await runDailyBackup(store, true, () => noon)).toBe("failed");
    expect(JSON.parse(storage.getItem(KEY_AUTO_BACKUP_LAST_ERROR)!)).toEqual({
      at: noon,
      reason: "space",
    });
    expect(store.files.size).toBe(0);
    store.saveError = null;
    expect(await runDailyBackup(store, true, () => noon + 60_000)).toBe("saved");
    expect(storage.getItem(KEY_AUTO_BACKUP_LAST_ERROR)).toBeNull();
  });

  it.each([
    [new Error("No space left on device (os error 28)"), "space"],
    [new Error("Disk quota exceeded (os error 122)"), "space"],
    [new Error("write failed (os error 280)"), "other"],
    [new Error("(os error 112)"), "space"],
    ["too-large", "space"],
    [new DOMException("The quota has been exceeded.", "QuotaExceededError"), "space"],
    [new RangeError("Invalid string length"), "space"],
    [new Error("Permission denied (os error 13)"), "other"],
  ])("reads %s as %s", (error, reason) => {
    expect(backupFailureReason(error)).toBe(reason);
  });

  it("stops for a restore that begins meanwhile: the restore waits, no file is written", async () => {
    await seedPictures({ meta: [metaOf("p1")], blobs: [picture("p1", 7)] });
    const store = new MemoryBackupStore();
    const events: string[] = [];
    let release = () => {};
    let saving = () => {};
    const savingNow = new Promise<void>((resolve) => (saving = resolve));
    store.beforePictureSave = () => {
      saving();
      return new Promise<void>((resolve) => (release = resolve));
    };
    const attempt = runDailyBackup(store, true, () => noon).then((result) => {
      events.push(`attempt ${result}`);
    });
    await savingNow;
    const restore = restoreSnapshot({ localStorage: { [KEY_THEME]: "light" }, indexedDB: {} }).then(
      () => events.push("restored"),
    );
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(events).toEqual([]);
    release();
    await Promise.all([attempt, restore]);
    expect(events).toEqual(["attempt skipped", "restored"]);
    expect(store.files.size).toBe(0);
    expect(storage.getItem(KEY_AUTO_BACKUP_LAST_ERROR)).toBeNull();
  });

  it("re-saves a damaged picture file, which mends the older days too", async () => {
    await seedPictures({ meta: [metaOf("p1")], blobs: [picture("p1", 1, 2, 3)] });
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon);
    const [name] = store.pictures.keys();
    store.pictures.get(name!)![0] ^= 1;
    await expect(readDailyBackup(store, dailyBackupName(noon))).rejects.toThrow(DAILY_IMAGE_BROKEN);
    await runDailyBackup(store, true, () => noon + DAY);
    expect(store.pictureSaves).toEqual([name, name]);
    await readDailyBackup(store, dailyBackupName(noon));
    await readDailyBackup(store, dailyBackupName(noon + DAY));
  });
});

describe("reading daily backups", () => {
  async function storeWithOnePicture() {
    await seedPictures({ meta: [metaOf("p1")], blobs: [picture("p1", 1, 2, 3)] });
    const store = new MemoryBackupStore();
    await runDailyBackup(store, true, () => noon);
    return { store, name: dailyBackupName(noon), text: store.files.get(dailyBackupName(noon))! };
  }

  it("refuses a picture file of the wrong size or content, or a missing one", async () => {
    const { store, name, text } = await storeWithOnePicture();
    const [picName] = store.pictures.keys();
    const cases: [string, () => void][] = [
      ["size", () => store.files.set(name, text.replace('"size":3', '"size":4'))],
      ["content", () => store.pictures.set(picName!, new Uint8Array([1, 2, 4]))],
      ["missing", () => store.pictures.clear()],
      ["bad name", () => store.files.set(name, text.replaceAll(picName!, "../x.bin"))],
    ];
    const original = new Uint8Array(store.pictures.get(picName!)!);
    for (const [label, damage] of cases) {
      store.files.set(name, text);
      store.pictures.set(picName!, new Uint8Array(original));
      damage();
      await expect(readDailyBackup(store, name), label).rejects.toThrow(DAILY_IMAGE_BROKEN);
    }
  });

  it("refuses other formats and versions", async () => {
    const store = new MemoryBackupStore();
    const payload = { localStorage: {}, indexedDB: {} };
    for (const file of [
      { format: "quillet-auto-backup", version: 3, savedAt: 1, payload },
      { format: "quillet-full-backup", version: 1, savedAt: 1, payload },
      "not json",
    ]) {
      store.files.set(
        "quillet-auto-2026-12-01.json",
        typeof file === "string" ? file : JSON.stringify(file),
      );
      await expect(readDailyBackup(store, "quillet-auto-2026-12-01.json")).rejects.toThrow(
        NOT_QUILLET_BACKUP,
      );
    }
  });

  it("sizes a backup with its pictures, and by its listing when unreadable", async () => {
    const { store, name } = await storeWithOnePicture();
    const [entry] = await store.list();
    expect(await dailyBackupSize(store, entry!)).toBe(entry!.size + 3);
    store.files.delete(name);
    expect(await dailyBackupSize(store, entry!)).toBe(entry!.size);
  });

  it("prunes picture files no listed day refers to, and nothing when a day cannot be read", async () => {
    const { store, name, text } = await storeWithOnePicture();
    const stray = await imageFileName(new Uint8Array([9]));
    store.pictures.set(stray, new Uint8Array([9]));
    store.files.set("quillet-auto-2026-12-01.json", "damaged");
    await expect(pruneBackupImages(store)).rejects.toThrow();
    expect(store.pictures.size).toBe(2);
    store.files.delete("quillet-auto-2026-12-01.json");
    await pruneBackupImages(store);
    expect(store.pictures.has(stray)).toBe(false);
    expect(store.pictures.size).toBe(1);
    expect(store.files.get(name)).toBe(text);
  });
});

describe("pruning after a save", () => {
  it("keeps the just-saved day's pictures without reading that day back", async () => {
    await seedPictures({
      meta: [metaOf("p1"), metaOf("p2")],
      blobs: [picture("p1", 1, 2, 3), picture("p2", 4)],
    });
    const store = new MemoryBackupStore();
    const older = dailyBackupName(noon - DAY);
    store.files.set(older, "an older day that cannot be read");
    const read = vi.spyOn(store, "read");
    // The older day fails to read, so the first prune deletes nothing.
    expect(await runDailyBackup(store, true, () => noon)).toBe("saved");
    expect(read.mock.calls).toEqual([[older]]);
    store.files.delete(older);
    const stray = await imageFileName(new Uint8Array([9]));
    store.pictures.set(stray, new Uint8Array([9]));
    const saved = [...store.pictures.keys()].filter((name) => name !== stray);

    await pruneBackupImages(store, { name: dailyBackupName(noon), imageNames: saved });
    expect([...store.pictures.keys()].sort()).toEqual([...saved].sort());
    expect(read.mock.calls).toEqual([[older]]);

    // A saved day that is no longer listed (seven newer ones stood) keeps nothing.
    store.files.clear();
    await pruneBackupImages(store, { name: dailyBackupName(noon), imageNames: saved });
    expect(store.pictures.size).toBe(0);
  });
});

describe("browser backup store", () => {
  it("keeps the seven newest days, listing them newest first with their length", async () => {
    const store = webBackupStore(storage);
    for (let day = 1; day <= 8; day += 1) {
      await store.save(`quillet-auto-2026-12-0${day}.json`, "x".repeat(day));
    }
    const listed = await store.list();
    expect(listed.map((entry) => entry.name)).toEqual(
      [8, 7, 6, 5, 4, 3, 2].map((day) => `quillet-auto-2026-12-0${day}.json`),
    );
    expect(listed[0]!.size).toBe(8);
    expect(Object.keys(JSON.parse(storage.getItem(KEY_WEB_BACKUPS)!))).not.toContain(
      "quillet-auto-2026-12-01.json",
    );
    await expect(store.read("quillet-auto-2026-12-01.json")).rejects.toThrow();
    expect(backupsToDrop(["b", "quillet-auto-2026-12-01.json"])).toEqual([]);
  });

  it("backs up through it without a picture part, bytes inline", async () => {
    await seedPictures({ meta: [metaOf("p1")], blobs: [picture("p1", 1, 2, 3)] });
    const store = webBackupStore(storage);
    expect(await runDailyBackup(store, true, () => noon)).toBe("saved");
    const file = JSON.parse(await store.read(dailyBackupName(noon))) as { version: number };
    expect(file.version).toBe(1);
    const snapshot = await readDailyBackup(store, dailyBackupName(noon));
    expect(snapshot.indexedDB[IMAGES_DB]!.blobs[0]).toMatchObject({ ciphertext: { $b64: "AQID" } });
    expect(snapshot.localStorage).not.toHaveProperty(KEY_WEB_BACKUPS);
  });
});

describe("daily backup texts", () => {
  it("labels days, failures and sizes", () => {
    expect(dailyBackupLabel("quillet-auto-2026-03-05.json")).toBe("3月5日");
    expect(autoBackupErrorText({ at: noon, reason: "space" })).toContain("（12月15日）：空间不够");
    expect(autoBackupErrorText({ at: noon, reason: "other" })).toBe(
      "最近一次自动备份没有成功（12月15日）。会自动再试，也可以用「完整备份」手动存一份。",
    );
    expect([100, 1536, 1_048_575, 1_048_576, 5_500_000].map(backupSizeText)).toEqual([
      "1 KB",
      "2 KB",
      "1024 KB",
      "1.0 MB",
      "5.2 MB",
    ]);
  });
});
