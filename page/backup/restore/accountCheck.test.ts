import { describe, expect, it, vi } from "vitest";
import { writeEncryptedLock } from "../../crypto/encryptedLock";
import { newDataKey, newRecoveryCode } from "../../crypto/lockWrap";
import { doorLockRecord } from "../../crypto/testing/doorLock";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_THEME,
  KEY_TOTP,
} from "../../storage/storageKeys";
import { accountSecretOpensLock, restoreNeedsAccountSecret } from "./accountCheck";
import type { DataSnapshot } from "../snapshot/snapshot";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  LOCK_WRAP_ITERATIONS: 1000,
}));

const PASSWORD = "账号页的密码-2026";
const CODE = newRecoveryCode();

function storageWith(entries: Record<string, string>): MemoryStorage {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(entries)) storage.setItem(key, value);
  return storage;
}

const snapshotOf = (localStorage: Record<string, string>): DataSnapshot => ({
  localStorage,
  indexedDB: {},
});

async function encrypted(): Promise<MemoryStorage> {
  const storage = storageWith({ [KEY_ACCOUNT_ITEMS]: "items-under-the-data-key" });
  await writeEncryptedLock("ready", newDataKey(), PASSWORD, CODE, "", storage);
  return storage;
}

describe("a restore over the account area", () => {
  const door = doorLockRecord(PASSWORD);
  const locked = { [KEY_ACCOUNT_LOCK]: door, [KEY_ACCOUNT_ITEMS]: "items" };
  it.each([
    ["no lock", { [KEY_ACCOUNT_ITEMS]: "items" }, {}, false],
    ["a lock text that is no record", { [KEY_ACCOUNT_LOCK]: "{" }, {}, false],
    ["a lock, the same account area", locked, { ...locked, [KEY_THEME]: "dark" }, false],
    ["a lock, other items", locked, { ...locked, [KEY_ACCOUNT_ITEMS]: "older" }, true],
    ["a lock, a one-time-code store added", locked, { ...locked, [KEY_TOTP]: "codes" }, true],
    ["a lock, no lock in the backup", locked, { [KEY_ACCOUNT_ITEMS]: "items" }, true],
  ])("with %s", (_, stored, restored, asks) => {
    expect(restoreNeedsAccountSecret(snapshotOf(restored), storageWith(stored))).toBe(asks);
  });

  it("asks an encrypting lock whose stores the backup lacks", async () => {
    expect(restoreNeedsAccountSecret(snapshotOf({}), await encrypted())).toBe(true);
  });

  it("takes the password or the recovery code in any grouping, and nothing else", async () => {
    const storage = await encrypted();
    const typed = CODE.toLowerCase().replaceAll("-", " ");
    for (const [secret, opens] of [
      [PASSWORD, true],
      [typed, true],
      [PASSWORD + " ", false],
      ["", false],
    ] as const) {
      expect(await accountSecretOpensLock(secret, storage)).toBe(opens);
    }
    const doorOnly = storageWith({ [KEY_ACCOUNT_LOCK]: door });
    expect(await accountSecretOpensLock(PASSWORD, doorOnly)).toBe(true);
    expect(await accountSecretOpensLock("not the password", doorOnly)).toBe(false);
    expect(await accountSecretOpensLock(PASSWORD, new MemoryStorage())).toBe(false);
  });
});
