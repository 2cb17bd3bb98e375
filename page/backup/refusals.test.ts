// What a backup refuses, and with which words.
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { decodeBinary, encodeBinary } from "./snapshot/binary";
import {
  BackupError,
  FULL_BACKUP_DAMAGED,
  FULL_BACKUP_TOO_NEW,
  NOT_FULL_BACKUP,
  NOT_QUILLET_BACKUP,
  UNBACKABLE_VALUE,
  WRONG_SNAPSHOT,
} from "./errors";
import { openFullBackup, parseFullBackup } from "./full/fullBackupFile";
import { parseBackupPayload } from "./daily/payload";
import { checkSnapshot } from "./snapshot/snapshot";
import { takeSnapshot } from "./snapshot/takeSnapshot";
import { seedPictures } from "./testing/pictures";

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("localStorage", new MemoryStorage());
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const fileHeader = {
  format: "quillet-data-move",
  version: 1,
  createdAt: 1,
  iterations: 1000,
  salt: "AAAAAAAAAAAAAAAAAAAAAA==",
  iv: "AAAAAAAAAAAAAAAA",
  ciphertext: "AAAA",
};

const snapshotWith = (localStorage: object, indexedDB: object = {}) => ({
  localStorage,
  indexedDB,
});

describe("refusals", () => {
  it.each([
    ["the browser's daily backups", snapshotWith({ "quillet.web-backups.v1": "[]" })],
    ["an unprefixed key", snapshotWith({ theme: "dark" })],
    ["a text that is no text", snapshotWith({ "quillet.theme": 1 })],
    ["a third database", snapshotWith({}, { "quillet-keys": { keys: [] } })],
    ["a store that is no list", snapshotWith({}, { "quillet-images": { meta: {} } })],
    ["no indexedDB part", { localStorage: {} }],
  ])("a snapshot with %s is the wrong shape", (_, value) => {
    expect(() => checkSnapshot(value)).toThrow(new BackupError(WRONG_SNAPSHOT));
  });

  it.each([
    ["not JSON", "{ nope", NOT_FULL_BACKUP],
    [
      "another format",
      JSON.stringify({ ...fileHeader, format: "quillet-secure-backup" }),
      NOT_FULL_BACKUP,
    ],
    ["version 2", JSON.stringify({ ...fileHeader, version: 2 }), FULL_BACKUP_TOO_NEW],
    ["iterations 0", JSON.stringify({ ...fileHeader, iterations: 0 }), FULL_BACKUP_DAMAGED],
    [
      "iterations 5,000,001",
      JSON.stringify({ ...fileHeader, iterations: 5_000_001 }),
      FULL_BACKUP_DAMAGED,
    ],
    ["iterations 1.5", JSON.stringify({ ...fileHeader, iterations: 1.5 }), FULL_BACKUP_DAMAGED],
    ["no salt", JSON.stringify({ ...fileHeader, salt: undefined }), FULL_BACKUP_DAMAGED],
  ])(
    "a full backup file with %s is refused before any key is derived",
    async (_, text, message) => {
      const derive = vi.spyOn(crypto.subtle, "deriveKey");
      await expect(async () => openFullBackup(parseFullBackup(text), "password")).rejects.toThrow(
        new BackupError(message),
      );
      expect(derive).not.toHaveBeenCalled();
    },
  );

  it.each([
    ["not JSON", "{ nope"],
    ["another format", JSON.stringify({ format: "other", version: 1, payload: snapshotWith({}) })],
    [
      "an unaccepted version",
      JSON.stringify({ format: "daily", version: 3, payload: snapshotWith({}) }),
    ],
  ])("a daily backup text with %s is no backup of this program", (_, text) => {
    expect(() => parseBackupPayload(text, "daily", [1, 2])).toThrow(
      new BackupError(NOT_QUILLET_BACKUP),
    );
  });

  it("checks a daily backup's payload like any snapshot", () => {
    const text = JSON.stringify({ format: "daily", version: 2, payload: snapshotWith({ x: "1" }) });
    expect(() => parseBackupPayload(text, "daily", [1, 2])).toThrow(
      new BackupError(WRONG_SNAPSHOT),
    );
  });

  it("fails a snapshot of a record that holds a Blob", async () => {
    await seedPictures({ thumbs: [{ id: "p1", bytes: new Blob(["x"]), type: "image/webp" }] });
    await expect(takeSnapshot("page-storage")).rejects.toThrow(new BackupError(UNBACKABLE_VALUE));
  });
});

describe("byte values", () => {
  it("encodes bytes of every view as {$b64} and decodes them back to array buffers", () => {
    const record = {
      id: "p1",
      buffer: new Uint8Array([1, 2, 3]).buffer,
      view: new Uint8Array([0, 255, 7, 8]).subarray(1, 3),
      nested: [{ data: new DataView(new Uint8Array([9]).buffer) }, null, undefined, "t", 2, false],
      missing: undefined,
    };
    const encoded = encodeBinary(record);
    expect(encoded).toEqual({
      id: "p1",
      buffer: { $b64: "AQID" },
      view: { $b64: "/wc=" },
      nested: [{ data: { $b64: "CQ==" } }, null, null, "t", 2, false],
      missing: null,
    });
    const decoded = decodeBinary(JSON.parse(JSON.stringify(encoded))) as Record<string, unknown>;
    expect(decoded.buffer).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(decoded.view as ArrayBuffer)]).toEqual([255, 7]);
  });

  it.each([
    ["a Date", new Date(0)],
    ["a Map", new Map()],
    ["a function", () => 1],
  ])("refuses %s", (_, value) => {
    expect(() => encodeBinary({ value })).toThrow(new BackupError(UNBACKABLE_VALUE));
  });

  it("leaves an object with more than the $b64 key as it is", () => {
    expect(decodeBinary({ $b64: "AQID", note: "x" })).toEqual({ $b64: "AQID", note: "x" });
  });
});
