// Backup files are picked by the user: any text must either be read or be
// refused with the dialog's own message, and reading writes nothing.
import fc from "fast-check";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { createVaultStore } from "../vault/vaultStore";
import {
  BackupError,
  FULL_BACKUP_DAMAGED,
  FULL_BACKUP_TOO_NEW,
  NOT_FULL_BACKUP,
  NOT_QUILLET_BACKUP,
  WRONG_SNAPSHOT,
} from "./errors";
import { FULL_BACKUP_FORMAT, parseFullBackup } from "./full/fullBackupFile";
import { parseBackupPayload } from "./daily/payload";
import {
  DEVICE_BACKUP_FORMAT,
  NotSecureBackupError,
  recognizeSecureBackup,
  SECURE_BACKUP_FORMAT,
} from "./secure/secureBackupFile";
import { readSecureBackupFile } from "./secure/secureBackupFlow";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const field = fc.oneof(fc.string(), fc.integer(), fc.double(), fc.boolean(), fc.constant(null));
const base64ish = fc.oneof(fc.base64String({ minLength: 4, maxLength: 40 }), field);
const envelope = fc.record(
  {
    version: fc.oneof(fc.constant(1), field),
    salt: base64ish,
    iv: base64ish,
    ciphertext: base64ish,
    // Small counts only: a device backup is opened (and its key derived) while it is read.
    iterations: fc.oneof(fc.integer({ min: -1, max: 2000 }), fc.constant(99_000_000), field),
  },
  { requiredKeys: [] },
);
const backupLike = fc.record(
  {
    format: fc.oneof(
      fc.constantFrom(
        FULL_BACKUP_FORMAT,
        SECURE_BACKUP_FORMAT,
        DEVICE_BACKUP_FORMAT,
        "quillet-auto",
      ),
      field,
    ),
    version: fc.oneof(fc.constantFrom(1, 2, 3, 4), field),
    scope: fc.oneof(fc.constantFrom("snippet", "secret"), field),
    envelope: fc.oneof(envelope, field),
    vaultBox: fc.oneof(envelope, field),
    deviceKey: field,
    createdAt: field,
    salt: base64ish,
    iv: base64ish,
    ciphertext: base64ish,
    iterations: fc.oneof(fc.integer({ min: -1, max: 6_000_000 }), field),
    payload: fc.oneof(fc.jsonValue(), fc.dictionary(fc.string(), fc.jsonValue())),
  },
  { requiredKeys: [] },
);
const fileText = fc.oneof(
  fc.string(),
  fc.jsonValue().map((value) => JSON.stringify(value)),
  backupLike.map((value) => JSON.stringify(value)),
);

function refusedWith(messages: readonly string[]) {
  return (error: unknown) => {
    expect(error).toBeInstanceOf(BackupError);
    expect(messages).toContain((error as Error).message);
  };
}

describe("full backup files", () => {
  it("read the outer fields or refuse with a backup message", () => {
    const refused = refusedWith([NOT_FULL_BACKUP, FULL_BACKUP_TOO_NEW, FULL_BACKUP_DAMAGED]);
    fc.assert(
      fc.property(fileText, (text) => {
        try {
          const file = parseFullBackup(text);
          expect(file.format).toBe(FULL_BACKUP_FORMAT);
          expect(Number.isInteger(file.iterations) && file.iterations >= 1).toBe(true);
        } catch (error) {
          refused(error);
        }
      }),
      { numRuns: 400 },
    );
  });
});

describe("backup files with a snapshot in the clear", () => {
  it("give a snapshot or refuse with a backup message", () => {
    const refused = refusedWith([NOT_QUILLET_BACKUP, WRONG_SNAPSHOT]);
    const text = fc.oneof(
      fileText,
      fc
        .record({ version: fc.constantFrom(1, 2), payload: fc.jsonValue() })
        .map((file) => JSON.stringify({ format: "quillet-auto", ...file })),
    );
    fc.assert(
      fc.property(text, (candidate) => {
        try {
          parseBackupPayload(candidate, "quillet-auto");
        } catch (error) {
          refused(error);
        }
      }),
      { numRuns: 300 },
    );
  });
});

describe("secure backup files", () => {
  let storage: MemoryStorage;
  beforeEach(() => {
    storage = new MemoryStorage();
    vi.stubGlobal("indexedDB", new IDBFactory());
  });
  afterEach(() => vi.unstubAllGlobals());

  it("are recognised or refused as not a secure backup, and reading one writes nothing", async () => {
    const store = createVaultStore({ storage, lifecycle: {} });
    expect((await store.loadVaultOnStart()).ok).toBe(true);
    const before = JSON.stringify(
      [...Array(storage.length).keys()].map((i) => {
        const key = storage.key(i) as string;
        return [key, storage.getItem(key)];
      }),
    );
    const writes = storage.writes.length;

    await fc.assert(
      fc.asyncProperty(fileText, async (text) => {
        try {
          const pending = await recognizeSecureBackup(text);
          expect("envelope" in pending || "legacyData" in pending).toBe(true);
        } catch (error) {
          expect(error).toBeInstanceOf(NotSecureBackupError);
        }
        await readSecureBackupFile(new Blob([text]));
      }),
      { numRuns: 150 },
    );

    expect(storage.writes.length).toBe(writes);
    const after = JSON.stringify(
      [...Array(storage.length).keys()].map((i) => {
        const key = storage.key(i) as string;
        return [key, storage.getItem(key)];
      }),
    );
    expect(after).toBe(before);
  });
});
