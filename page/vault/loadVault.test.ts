import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readDeviceKey } from "../crypto/deviceKey";
import { MemoryStorage, storageSnapshot } from "../storage/testing/memoryStorage";
import { KEYS_DB_NAME } from "../crypto/wrappingKey";
import { createFirstVault, openVaultAtStart } from "./loadVault";
import { saveMessages } from "./saveMessages";
import { DamagingIndexedDb } from "./testing/damagingIndexedDb";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

let engine: DamagingIndexedDb;
beforeEach(() => {
  engine = new DamagingIndexedDb();
  vi.stubGlobal("indexedDB", engine.factory());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("a key database that no longer opens", () => {
  it("opens the vault with the daily backup's key, holds it for the run and leaves the stored record", async () => {
    const storage = new MemoryStorage();
    const first = await createFirstVault(storage, undefined);
    if (!first.ok) throw new Error(first.error);
    engine.damaged.add(KEYS_DB_NAME);
    const before = storageSnapshot(storage);

    expect(await openVaultAtStart(storage, undefined)).toEqual({
      ok: false,
      error: saveMessages.startupUnreadable,
    });
    const opened = await openVaultAtStart(
      storage,
      undefined,
      undefined,
      async () => first.deviceKey,
    );
    expect(opened).toMatchObject({ ok: true, deviceKey: first.deviceKey, firstRun: false });
    // The record that would open again once the key database does is not replaced.
    expect(storageSnapshot(storage)).toBe(before);
    expect(await readDeviceKey(storage)).toBe(first.deviceKey);

    // The next run holds nothing: it opens with the daily backup's key again.
    const nextRun = new MemoryStorage();
    for (const [key, value] of JSON.parse(before) as [string, string][])
      nextRun.setItem(key, value);
    await expect(readDeviceKey(nextRun)).rejects.toThrow();
  });

  it("opens nothing with a daily key that does not open this vault", async () => {
    const storage = new MemoryStorage();
    await createFirstVault(storage, undefined);
    engine.damaged.add(KEYS_DB_NAME);
    const other = "A".repeat(43) + "=";
    expect(await openVaultAtStart(storage, undefined, undefined, async () => other)).toEqual({
      ok: false,
      error: saveMessages.startupUnreadable,
    });
    await expect(readDeviceKey(storage)).rejects.toThrow();
  });
});
