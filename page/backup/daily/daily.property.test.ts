// A daily backup file may be damaged or hand-edited, and its pictures gone or
// changed: reading one gives a snapshot or a backup message, and never
// changes the files or the page's own storage.
import fc from "fast-check";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toBase64 } from "../../crypto/base64";
import { MemoryStorage, storageSnapshot } from "../../storage/testing/memoryStorage";
import { MAX_FILE_ITERATIONS } from "../../crypto/params";
import { KEY_ACCOUNT_LOCK, KEY_DEVICE_KEY, KEY_THEME, KEY_VAULT } from "../../storage/storageKeys";
import { AUTO_BACKUP_FORMAT, dailyBackupName, imageFileName } from "./dailyFile";
import { DAILY_IMAGE_BROKEN, dailyBackupSize, readDailyBackup } from "./dailyRead";
import { BackupError, NOT_QUILLET_BACKUP, WRONG_SNAPSHOT } from "../errors";
import { IMAGES_DB, THUMBS_DB } from "../snapshot/snapshot";
import { MemoryBackupStore } from "../testing/memoryBackupStore";

const NAME = dailyBackupName(new Date(2026, 11, 15, 12).getTime());
const pictureBytes = new Uint8Array([1, 2, 3, 4, 5]);
const changedBytes = new Uint8Array([9, 9, 9]);
let goodName = "";
let changedName = "";

const loose = fc.oneof(fc.string(), fc.integer(), fc.boolean(), fc.constant(null));
const ref = fc
  .oneof(
    {
      weight: 6,
      arbitrary: fc.constant(null).map(() => ({ $ref: goodName, size: pictureBytes.length })),
    },
    fc.integer({ min: -1, max: 9 }).map((size) => ({ $ref: goodName, size })),
    fc.constant(null).map(() => ({ $ref: changedName, size: 5 })),
    fc.constantFrom("x.bin", "../" + "0".repeat(64) + ".bin", "f".repeat(64) + ".bin"),
    loose,
  )
  .map((member) => (typeof member === "string" ? { $ref: member, size: 1 } : member));
const record = fc.record(
  { id: fc.oneof(fc.string(), fc.integer()), ciphertext: fc.oneof(ref, loose), extra: loose },
  { requiredKeys: ["id", "ciphertext"] },
);
const stores = fc.dictionary(
  fc.constantFrom("meta", "blobs", "thumbs", "other"),
  fc.oneof(
    { weight: 12, arbitrary: fc.array(fc.oneof(record, record, ref, loose), { maxLength: 3 }) },
    loose,
  ),
);
const count = fc.oneof(
  fc.integer({ min: -1, max: 400_000 }),
  fc.integer({ min: MAX_FILE_ITERATIONS - 1, max: 2_000_000_000 }),
  loose,
);
/** Records that carry PBKDF2 counts: an envelope, a lock with two wraps, a door lock. */
const counted = fc
  .record(
    { iterations: count, wrapPw: fc.record({ iterations: count }), salt: fc.string() },
    { requiredKeys: ["iterations"] },
  )
  .map((value) => JSON.stringify(value));
const countsOf = (text: string): unknown[] => {
  const value = JSON.parse(text) as { iterations?: unknown; wrapPw?: { iterations?: unknown } };
  return [value.iterations, value.wrapPw?.iterations];
};
const payloadLike = fc.record(
  {
    localStorage: fc.oneof(
      {
        weight: 4,
        arbitrary: fc.dictionary(fc.constantFrom(KEY_THEME, "quillet.notes"), fc.string()),
      },
      fc.dictionary(fc.constantFrom(KEY_VAULT, KEY_ACCOUNT_LOCK), counted),
      fc.dictionary(
        fc.oneof(fc.constantFrom(KEY_THEME, KEY_DEVICE_KEY, "other"), fc.string()),
        fc.oneof(fc.string(), loose),
      ),
      loose,
    ),
    indexedDB: fc.oneof(
      { weight: 4, arbitrary: fc.dictionary(fc.constantFrom(IMAGES_DB, THUMBS_DB), stores) },
      fc.dictionary(fc.string(), stores),
      loose,
    ),
  },
  { requiredKeys: ["localStorage", "indexedDB"] },
);
const fileLike = fc.record(
  {
    format: fc.oneof(fc.constant(AUTO_BACKUP_FORMAT), loose),
    version: fc.oneof(fc.constantFrom(1, 2, 3), loose),
    savedAt: loose,
    imageBytes: fc.oneof(fc.integer(), loose),
    payload: fc.oneof({ weight: 4, arbitrary: payloadLike }, fc.jsonValue()),
  },
  { requiredKeys: [] },
);
const fileText = fc.oneof(
  fc.string(),
  fc.jsonValue().map((value) => JSON.stringify(value)),
  fileLike.map((file) => JSON.stringify(file)),
  {
    weight: 3,
    arbitrary: fileLike.map((file) =>
      JSON.stringify({ ...file, format: AUTO_BACKUP_FORMAT, version: 2 }),
    ),
  },
);

let storage: MemoryStorage;
beforeEach(async () => {
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  vi.stubGlobal("indexedDB", new IDBFactory());
  storage.setItem(KEY_THEME, "dark");
  goodName = await imageFileName(new Uint8Array(pictureBytes));
  changedName = await imageFileName(new Uint8Array([7]));
});
afterEach(() => vi.unstubAllGlobals());

function storeWith(text: string): MemoryBackupStore {
  const store = new MemoryBackupStore();
  store.files.set(NAME, text);
  store.pictures.set(goodName, pictureBytes);
  store.pictures.set(changedName, changedBytes);
  return store;
}

const filesOf = (store: MemoryBackupStore) =>
  JSON.stringify([[...store.files], [...store.pictures].map(([name, b]) => [name, [...b]])]);

describe("daily backup files", () => {
  it("read into a snapshot with the pictures filled in and readable counts, or fail with a backup message", async () => {
    const before = storageSnapshot(storage);
    const writes = storage.writes.length;
    await fc.assert(
      fc.asyncProperty(fileText, async (text) => {
        const store = storeWith(text);
        const files = filesOf(store);
        try {
          const snapshot = await readDailyBackup(store, NAME);
          // Only intact pictures come back, as their own bytes.
          const filled = JSON.stringify(snapshot.indexedDB);
          expect(filled).not.toContain('"$ref"');
          if (filled.includes('"$b64"')) expect(filled).toContain(toBase64(pictureBytes));
          for (const key of [KEY_VAULT, KEY_ACCOUNT_LOCK]) {
            const text = snapshot.localStorage[key];
            if (text === undefined) continue;
            for (const iterations of countsOf(text).filter((value) => value !== undefined)) {
              expect(Number.isSafeInteger(iterations)).toBe(true);
              expect(iterations).toBeGreaterThanOrEqual(1);
              expect(iterations).toBeLessThanOrEqual(MAX_FILE_ITERATIONS);
            }
          }
        } catch (error) {
          expect(error).toBeInstanceOf(BackupError);
          expect([NOT_QUILLET_BACKUP, WRONG_SNAPSHOT, DAILY_IMAGE_BROKEN]).toContain(
            (error as Error).message,
          );
        }
        const size = await dailyBackupSize(store, { name: NAME, size: 10 });
        expect(Number.isFinite(size)).toBe(true);
        expect(filesOf(store)).toBe(files);
        expect(store.pictureSaves).toEqual([]);
      }),
      { numRuns: 300 },
    );
    expect(storage.writes.length).toBe(writes);
    expect(storageSnapshot(storage)).toBe(before);
  });
});
