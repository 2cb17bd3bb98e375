import { describe, expect, it } from "vitest";
import { indexedDbTakesWrites, openFailureKind, type OpenFailureKind } from "./storageProbe";
import { DamagingIndexedDb } from "./testing/damagingIndexedDb";

const unknown = new DOMException("Unable to open database file on disk", "UnknownError");

describe("why a database did not open", () => {
  it.each<[string, unknown, boolean, OpenFailureKind]>([
    ["a bare UnknownError while a new database takes writes", unknown, false, "damaged"],
    ["a bare UnknownError on a full disk", unknown, true, "no-room"],
    ["a quota error", new DOMException("quota", "QuotaExceededError"), false, "no-room"],
    [
      "an UnknownError that names a full disk",
      new DOMException("database or disk is full", "UnknownError"),
      false,
      "no-room",
    ],
    ["a newer version", new DOMException("version", "VersionError"), false, "other"],
    ["anything else", new Error("blocked"), false, "other"],
  ])("%s", async (_case, error, full, kind) => {
    const engine = new DamagingIndexedDb();
    engine.full = full;
    expect(await openFailureKind(error, engine.factory())).toBe(kind);
    // The probe leaves nothing behind.
    engine.full = false;
    expect(await engine.inner.databases()).toEqual([]);
  });

  it("finds no room without IndexedDB at all", async () => {
    expect(await indexedDbTakesWrites(undefined)).toBe(false);
  });
});
