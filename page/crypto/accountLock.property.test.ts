// The lock record may be damaged or come back from an old backup: every
// reader gives a status or a well-typed record, never an exception, and
// reading or trying a password writes nothing.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { KEY_ACCOUNT_LOCK } from "../storage/storageKeys";
import {
  checkDoorPassword,
  lockPhase,
  lockStatus,
  readDoorLock,
  readEmailHint,
  readEncryptedLock,
} from "./accountLock";
import { recoveryCodeUnconfirmed, unlockWithPassword } from "./encryptedLock";
import { MemoryStorage, storageSnapshot } from "../storage/testing/memoryStorage";

const loose = fc.oneof(fc.string(), fc.integer(), fc.double(), fc.boolean(), fc.constant(null));
// Only small counts: a door lock's count is used as it is stored.
const iterations = fc.oneof(
  fc.integer({ min: -2, max: 50 }),
  fc.constantFrom(0.5, NaN, "1000"),
  fc.oneof(fc.string(), fc.boolean(), fc.constant(null)),
);
const base64ish = fc.oneof(fc.base64String({ maxLength: 44 }), loose);
const wrapLike = fc.oneof(
  fc.record({ salt: base64ish, iv: base64ish, ct: base64ish, iterations }, { requiredKeys: [] }),
  loose,
);
const lockLike = fc.record(
  {
    version: fc.oneof(fc.constantFrom(1, 2), loose),
    phase: fc.oneof(fc.constantFrom("ready", "migrating"), loose),
    at: loose,
    wrapPw: wrapLike,
    wrapRecovery: wrapLike,
    codeShown: loose,
    email: fc.oneof(fc.emailAddress(), loose),
    salt: base64ish,
    hash: base64ish,
    iterations,
  },
  { requiredKeys: [] },
);
const storedText = fc.option(
  fc.oneof(
    fc.string(),
    fc.jsonValue().map((value) => JSON.stringify(value)),
    lockLike.map((record) => JSON.stringify(record)),
  ),
);

function storageWith(text: string | null): MemoryStorage {
  const storage = new MemoryStorage();
  if (text !== null) storage.setItem(KEY_ACCOUNT_LOCK, text);
  storage.writes.length = 0;
  return storage;
}

describe("stored account lock records", () => {
  it("read as a status agreeing with the typed readers", () => {
    fc.assert(
      fc.property(storedText, (text) => {
        const storage = storageWith(text);
        const before = storageSnapshot(storage);
        const status = lockStatus(storage);
        const encrypted = readEncryptedLock(storage);
        const door = readDoorLock(storage);

        expect(status === "none").toBe(text === null || text === "");
        expect(status === "encrypted").toBe(encrypted !== null);
        if (encrypted) {
          expect(["ready", "migrating"]).toContain(encrypted.phase);
          expect(typeof encrypted.at).toBe("number");
          expect(typeof encrypted.codeShown).toBe("boolean");
          expect(typeof encrypted.wrapPw === "object" && encrypted.wrapPw !== null).toBe(true);
          expect(lockPhase(storage)).toBe(encrypted.phase);
          expect(recoveryCodeUnconfirmed(storage)).toBe(!encrypted.codeShown);
        } else {
          expect(lockPhase(storage)).toBeNull();
        }
        if (door) {
          expect(status).toBe("door");
          expect(typeof door.salt === "string" && typeof door.hash === "string").toBe(true);
          expect(typeof door.iterations).toBe("number");
        }
        const hint = readEmailHint(storage);
        expect(hint === "" || hint === (encrypted?.email ?? door?.email)).toBe(true);

        expect(storage.writes).toEqual([]);
        expect(storageSnapshot(storage)).toBe(before);
      }),
      { numRuns: 400 },
    );
  });

  it("open with no password, and trying one writes nothing", async () => {
    await fc.assert(
      fc.asyncProperty(storedText, fc.string(), async (text, password) => {
        const storage = storageWith(text);
        const before = storageSnapshot(storage);
        expect(await unlockWithPassword(password, storage)).toBeNull();
        // A door lock that cannot be checked is an unexpected failure the lock
        // screen reports; it never opens.
        const opened = await checkDoorPassword(password, storage).catch(() => false);
        expect(opened).toBe(false);
        expect(storage.writes).toEqual([]);
        expect(storageSnapshot(storage)).toBe(before);
      }),
      { numRuns: 200 },
    );
  });
});
