// Runs at the real iteration count, so it is kept to the cases about that count.
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeVault } from "./document";
import { KEY_ACCOUNT_ITEMS } from "../storage/storageKeys";
import { openAccountItemStore } from "../crypto/accountItemStore";
import { fromBase64, toBase64, utf8 } from "../crypto/base64";
import { deriveKey } from "../crypto/deriveKey";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { decryptVault, encryptVault } from "./vaultEnvelope";

/** An envelope as an older writer made it, at a lower iteration count. */
async function sealAt(
  iterations: number,
  plaintext: string,
  secret: string,
  salt: Uint8Array<ArrayBuffer>,
  additionalData?: string,
) {
  const key = await deriveKey(secret, salt, iterations);
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const params: AesGcmParams = { name: "AES-GCM", iv };
  if (additionalData) params.additionalData = utf8(additionalData);
  const ciphertext = new Uint8Array(await crypto.subtle.encrypt(params, key, utf8(plaintext)));
  return {
    version: 1 as const,
    salt: toBase64(salt),
    iv: toBase64(iv),
    ciphertext: toBase64(ciphertext),
    iterations,
  };
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("window", new EventTarget());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("iteration counts", () => {
  it("opens a 100,000-iteration vault and writes the next one at 310,000 with its salt", async () => {
    const document = normalizeVault({ items: [{ id: "a", label: "A", secret: "x" }] });
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const old = await sealAt(100000, JSON.stringify(document), "secret", salt);
    expect(await decryptVault(old, "secret")).toEqual(document);
    const next = await encryptVault(document, "secret", old.salt);
    expect(next.iterations).toBe(310000);
    expect(next.salt).toBe(old.salt);
    expect(await decryptVault(next, "secret")).toEqual(document);
  });

  it("reads a 200,000-iteration store and rewrites it at 310,000 with a new salt", async () => {
    const storage = new MemoryStorage();
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const old = await sealAt(
      200000,
      JSON.stringify({ items: [{ id: "a" }] }),
      "k",
      salt,
      "quillet-vault-items:items",
    );
    storage.setItem(KEY_ACCOUNT_ITEMS, JSON.stringify(old));
    const store = openAccountItemStore("k", storage);
    expect(await store.list()).toEqual([{ id: "a" }]);
    await store.put({ id: "b" });
    const first = JSON.parse(storage.getItem(KEY_ACCOUNT_ITEMS)!);
    expect(first.iterations).toBe(310000);
    expect(first.salt).not.toBe(old.salt);
    expect(fromBase64(first.salt)).toHaveLength(16);
    // From now on the salt is kept.
    await store.put({ id: "c" });
    expect(JSON.parse(storage.getItem(KEY_ACCOUNT_ITEMS)!).salt).toBe(first.salt);
    expect(await store.list()).toEqual([{ id: "a" }, { id: "b" }, { id: "c" }]);
  });
});
