import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { KEY_DEVICE_KEY } from "../storage/storageKeys";
import { newDeviceKey, readDeviceKey, writeDeviceKey } from "./deviceKey";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { isWrappedText, unwrapText, wrapText } from "./wrappedText";
import { getWrappingKey, KEYS_DB_NAME, KEYS_STORE, WRAPPING_KEY_ID } from "./wrappingKey";

type WrappingModule = typeof import("./wrappingKey") & typeof import("./wrappedText");

/** A second page on the same profile: fresh module state, same IndexedDB. */
async function otherPage(): Promise<WrappingModule> {
  vi.resetModules();
  const keys = await import("./wrappingKey");
  const texts = await import("./wrappedText");
  return { ...keys, ...texts };
}

function countKeyRecords(): Promise<number> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(KEYS_DB_NAME);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const count = db.transaction(KEYS_STORE).objectStore(KEYS_STORE).count();
      count.onsuccess = () => {
        db.close();
        resolve(count.result);
      };
    };
  });
}

function deleteWrappingKey(): Promise<void> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(KEYS_DB_NAME);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(KEYS_STORE, "readwrite");
      tx.objectStore(KEYS_STORE).delete(WRAPPING_KEY_ID);
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
    };
  });
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("wrapping key", () => {
  it("is created once for concurrent callers of one page", async () => {
    const keys = await Promise.all(Array.from({ length: 5 }, () => getWrappingKey(true)));
    expect(new Set(keys).size).toBe(1);
    expect(keys[0].extractable).toBe(false);
    expect(await countKeyRecords()).toBe(1);
  });

  it("is the same key when two pages create it at once", async () => {
    const first = await otherPage();
    const second = await otherPage();
    const [a, b] = await Promise.all([
      first.wrapText("from first", "k"),
      second.wrapText("from second", "k"),
    ]);
    const reader = await otherPage();
    expect(await reader.unwrapText(a, "k")).toBe("from first");
    expect(await reader.unwrapText(b, "k")).toBe("from second");
    expect(await countKeyRecords()).toBe(1);
  });

  it("is not created by a read, and fails without IndexedDB", async () => {
    await expect(getWrappingKey(false)).rejects.toThrow();
    expect(await countKeyRecords()).toBe(0);
    vi.stubGlobal("indexedDB", undefined);
    await expect(getWrappingKey(true)).rejects.toThrow(/IndexedDB/);
  });
});

describe("wrapped text", () => {
  it("opens only under the storage key it was written for", async () => {
    const record = await wrapText("sk-secret", "quillet.tinify.key.v1");
    expect(isWrappedText(record)).toBe(true);
    expect(record).not.toContain("sk-secret");
    expect(await unwrapText(record, "quillet.tinify.key.v1")).toBe("sk-secret");
    await expect(unwrapText(record, "quillet.ai-key.web.v1")).rejects.toThrow();
  });

  it("uses a fresh IV for every write", async () => {
    const a = JSON.parse(await wrapText("same", "k"));
    const b = JSON.parse(await wrapText("same", "k"));
    expect(a.version).toBe(2);
    expect(a.iv).not.toBe(b.iv);
    expect(a.ciphertext).not.toBe(b.ciphertext);
  });

  it.each([
    ["a plain text", "abc"],
    ["another version", JSON.stringify({ version: 1, iv: "", ciphertext: "" })],
    ["a non-text field", JSON.stringify({ version: 2, iv: 1, ciphertext: "" })],
    ["JSON null", "null"],
  ])("recognises %s as not wrapped", (_, value) => {
    expect(isWrappedText(value)).toBe(false);
  });
});

describe("device key", () => {
  it("is 32 random bytes as 44 base64 characters", () => {
    const key = newDeviceKey();
    expect(key).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(newDeviceKey()).not.toBe(key);
  });

  it("is stored wrapped and read back", async () => {
    const storage = new MemoryStorage();
    const key = newDeviceKey();
    await writeDeviceKey(key, storage);
    const stored = storage.getItem(KEY_DEVICE_KEY);
    expect(isWrappedText(stored)).toBe(true);
    expect(stored).not.toContain(key);
    expect(await readDeviceKey(storage)).toBe(key);
  });

  it("reads nothing when absent or empty", async () => {
    const storage = new MemoryStorage();
    expect(await readDeviceKey(storage)).toBeNull();
    storage.setItem(KEY_DEVICE_KEY, "");
    expect(await readDeviceKey(storage)).toBeNull();
  });

  it("rewrites a plain key of the earlier form once, keeping its text", async () => {
    const storage = new MemoryStorage();
    const key = newDeviceKey();
    storage.setItem(KEY_DEVICE_KEY, key);
    expect(await readDeviceKey(storage)).toBe(key);
    expect(isWrappedText(storage.getItem(KEY_DEVICE_KEY))).toBe(true);
    const writes = storage.writes.length;
    expect(await readDeviceKey(storage)).toBe(key);
    expect(storage.writes.length).toBe(writes);
  });

  it("returns a plain key when the rewrite fails, and rewrites it on the next read", async () => {
    const storage = new MemoryStorage();
    const key = newDeviceKey();
    storage.setItem(KEY_DEVICE_KEY, key);
    const factory = indexedDB;
    vi.stubGlobal("indexedDB", undefined);
    expect(await readDeviceKey(storage)).toBe(key);
    expect(storage.getItem(KEY_DEVICE_KEY)).toBe(key);
    vi.stubGlobal("indexedDB", factory);
    expect(await readDeviceKey(storage)).toBe(key);
    expect(isWrappedText(storage.getItem(KEY_DEVICE_KEY))).toBe(true);
  });

  it.each([
    [
      "a damaged wrapped record",
      JSON.stringify({ version: 2, iv: "AAAAAAAAAAAAAAAA", ciphertext: "AAAA" }),
    ],
    [
      "a wrapped record with broken base64",
      JSON.stringify({ version: 2, iv: "!", ciphertext: "!" }),
    ],
    ["a truncated wrapped record", '{"version":2,"iv":"AAAA'],
    ["a short key", newDeviceKey().slice(0, 40) + "="],
    ["base64 of 31 bytes", btoa("x".repeat(31))],
    ["a key with white space", " " + newDeviceKey()],
    ["any other text", "hello"],
  ])("refuses %s and leaves it stored", async (_, value) => {
    const storage = new MemoryStorage();
    await getWrappingKey(true);
    storage.setItem(KEY_DEVICE_KEY, value);
    await expect(readDeviceKey(storage)).rejects.toThrow();
    expect(storage.getItem(KEY_DEVICE_KEY)).toBe(value);
    expect(storage.writes.length).toBe(1);
  });

  it("cannot be read once the wrapping key is gone, and stays stored", async () => {
    const storage = new MemoryStorage();
    await writeDeviceKey(newDeviceKey(), storage);
    const stored = storage.getItem(KEY_DEVICE_KEY);
    await deleteWrappingKey();
    await expect(readDeviceKey(storage)).rejects.toThrow();
    expect(storage.getItem(KEY_DEVICE_KEY)).toBe(stored);
  });

  it("is not written when wrapping fails", async () => {
    const storage = new MemoryStorage();
    storage.setItem(KEY_DEVICE_KEY, "previous");
    vi.stubGlobal("indexedDB", undefined);
    await expect(writeDeviceKey(newDeviceKey(), storage)).rejects.toThrow();
    expect(storage.getItem(KEY_DEVICE_KEY)).toBe("previous");
  });
});
