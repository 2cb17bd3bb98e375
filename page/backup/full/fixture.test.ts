// The committed file was written by an independent encoder
// (tests/fixtures/backup/write-full-backup.mjs): any change of the format,
// its additional data or its encoding makes these fail.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readDeviceKey } from "../../crypto/deviceKey";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { KEY_TINIFY_KEY } from "../../storage/storageKeys";
import { reopenWrites } from "../../storage/writeGate";
import {
  fullBackupParts,
  openFullBackup,
  parseFullBackup,
  sealFullBackup,
  type FullBackupFile,
} from "./fullBackupFile";
import { restoreSnapshot } from "../restore/restore";
import { IMAGES_DB, THUMBS_DB, type DataSnapshot } from "../snapshot/snapshot";
import { readDatabase } from "../testing/pictures";

const fixtures = resolve(import.meta.dirname, "../../../tests/fixtures/backup");
const fileText = readFileSync(resolve(fixtures, "full-backup-v1.json"), "utf8");
const expected = JSON.parse(
  readFileSync(resolve(fixtures, "full-backup-v1.snapshot.json"), "utf8"),
) as DataSnapshot;
const PASSWORD = "fixture password 1";

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("localStorage", storage);
});

afterEach(() => {
  reopenWrites();
  vi.unstubAllGlobals();
});

describe("full backup file, version 1", () => {
  it("opens the committed file to its snapshot, and writes it back in the same pieces", async () => {
    const file = parseFullBackup(fileText);
    expect(await openFullBackup(file, PASSWORD)).toEqual(expected);
    expect(fullBackupParts(file).join("")).toBe(fileText);
  });

  it("restores the committed file: device key wrapped here, pictures byte for byte", async () => {
    await restoreSnapshot(await openFullBackup(parseFullBackup(fileText), PASSWORD));
    expect(await readDeviceKey(storage)).toBe(expected.localStorage["quillet.device-key.v1"]);
    expect(storage.getItem(KEY_TINIFY_KEY)).toBe(expected.localStorage[KEY_TINIFY_KEY]);
    expect(storage.getItem("quillet.theme")).toBe("dark");
    const images = await readDatabase(IMAGES_DB);
    const blob = images?.blobs[0] as { ciphertext: ArrayBuffer };
    expect([...new Uint8Array(blob.ciphertext)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x00, 0xff]);
    expect(images?.meta).toHaveLength(2);
    expect(images?.meta).toEqual(expect.arrayContaining(expected.indexedDB[IMAGES_DB]!.meta));
    const thumb = (await readDatabase(THUMBS_DB))?.thumbs[0] as {
      bytes: ArrayBuffer;
      type: string;
    };
    expect([...new Uint8Array(thumb.bytes)]).toEqual([0x52, 0x49, 0x46, 0x46, 0x01]);
    expect(thumb.type).toBe("image/webp");
  });

  it("seals at 600,000 iterations with the committed file's fields in order", async () => {
    const sealed = await sealFullBackup(expected, PASSWORD);
    const committed = JSON.parse(fileText) as FullBackupFile;
    expect(Object.keys(sealed)).toEqual(Object.keys(committed));
    expect(Object.keys(JSON.parse(fullBackupParts(sealed).join("")))).toEqual(
      Object.keys(committed),
    );
    expect(sealed.iterations).toBe(600_000);
    // One derivation at the real count; a loaded machine may need seconds for it.
  }, 30_000);
});
