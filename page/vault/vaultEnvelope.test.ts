import fc from "fast-check";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeVault } from "./document";
import { KEY_DEVICE_KEY, KEY_VAULT } from "../storage/storageKeys";
import type { VaultData } from "./types";
import { fromBase64, toBase64 } from "../crypto/base64";
import { deriveKey } from "../crypto/deriveKey";
import { newDeviceKey, writeDeviceKey } from "../crypto/deviceKey";
import { parseEnvelope } from "../crypto/envelope";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { isWrappedText } from "../crypto/wrappedText";
import { PBKDF2_ITERATIONS } from "../crypto/params";
import { decryptVault, encryptVault, readVault, sealVaultText } from "./vaultEnvelope";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const document: VaultData = normalizeVault({
  items: [
    { id: "n1", kind: "secret", label: "地址", secret: "上海市 · line two" },
    { id: "s1", kind: "snippet", label: "Hello", secret: "Hi {name}", folder: "询盘接待" },
  ],
});

function flipByte(base64: string, index = 0): string {
  const bytes = fromBase64(base64);
  bytes[index] ^= 0x01;
  return toBase64(bytes);
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("vault envelope", () => {
  it("encrypts twice with one salt into different IVs and ciphertexts", async () => {
    const key = newDeviceKey();
    const first = await encryptVault(document, key);
    const second = await encryptVault(document, key, first.salt);
    expect(Object.keys(first)).toEqual([
      "version",
      "salt",
      "iv",
      "ciphertext",
      "iterations",
      "updatedAt",
    ]);
    expect(first.version).toBe(1);
    expect(fromBase64(first.salt)).toHaveLength(16);
    expect(fromBase64(first.iv)).toHaveLength(12);
    // Compact JSON plus the 16-byte tag.
    expect(fromBase64(first.ciphertext).length).toBe(
      new TextEncoder().encode(JSON.stringify(document)).length + 16,
    );
    expect(second.salt).toBe(first.salt);
    expect(second.iv).not.toBe(first.iv);
    expect(second.ciphertext).not.toBe(first.ciphertext);
    expect(await decryptVault(first, key)).toEqual(document);
    expect(await decryptVault(second, key)).toEqual(document);
  });

  it("normalises what it decrypts", async () => {
    const key = newDeviceKey();
    const bare = [{ id: "x", kind: "snippet", label: "L", secret: "S" }];
    const envelope = await encryptVault(bare as unknown as VaultData, key);
    const opened = await decryptVault(envelope, key);
    expect(opened.items[0].snippetNumber).toBe("QL-0001");
    expect(opened.folders.snippet).toHaveLength(7);
  });

  it.each([
    ["the ciphertext", "ciphertext"],
    ["the IV", "iv"],
    ["the salt", "salt"],
  ] as const)("fails as a whole when a byte of %s changes", async (_, field) => {
    const key = newDeviceKey();
    const envelope = await encryptVault(document, key);
    const damaged = { ...envelope, [field]: flipByte(envelope[field], 3) };
    await expect(decryptVault(damaged, key)).rejects.toThrow();
  });

  it("fails with a wrong secret or a plaintext that is not JSON", async () => {
    const envelope = await encryptVault(document, newDeviceKey());
    await expect(decryptVault(envelope, newDeviceKey())).rejects.toThrow();
    const key = newDeviceKey();
    const { sealBytes } = await import("../crypto/envelope");
    const notJson = await sealBytes(new TextEncoder().encode("{oops"), key, new Uint8Array(16));
    await expect(decryptVault(notJson, key)).rejects.toThrow();
  });
});

/**
 * The stored text as first written: compact JSON of the document through
 * `TextEncoder.encode`, encrypted, every byte field in Node's base64, and the
 * envelope through `JSON.stringify`. Salt, IV and time are taken from the text
 * under test; AES-GCM is then deterministic.
 */
async function referenceText(data: VaultData, secret: string, sealed: string): Promise<string> {
  const { salt, iv, updatedAt } = parseEnvelope(sealed);
  const key = await deriveKey(secret, fromBase64(salt), PBKDF2_ITERATIONS);
  const plaintext = new TextEncoder().encode(JSON.stringify(data));
  const ciphertext = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv: fromBase64(iv), tagLength: 128 },
    key,
    plaintext,
  );
  return JSON.stringify({
    version: 1,
    salt: Buffer.from(fromBase64(salt)).toString("base64"),
    iv: Buffer.from(fromBase64(iv)).toString("base64"),
    ciphertext: Buffer.from(ciphertext).toString("base64"),
    iterations: PBKDF2_ITERATIONS,
    updatedAt,
  });
}

// Any code point, astral ones included, never half a surrogate pair.
const text = fc.string({ unit: "binary", maxLength: 40 });
const randomVault = fc
  .array(
    fc.record({
      id: fc.uuid(),
      kind: fc.constantFrom("snippet", "secret"),
      label: text,
      secret: text,
      folder: text,
    }),
    { maxLength: 8 },
  )
  .map((items) => normalizeVault({ items }));

describe("stored vault text", () => {
  const secret = newDeviceKey();

  it("is byte for byte the text of the first writer, and both read back", async () => {
    const fixture = normalizeVault({
      items: [
        ...document.items,
        { id: "a1", kind: "snippet", label: "😀 𠀀 astral", secret: 'tab\t quote" \\ \u0001 é' },
      ],
    });
    const saltText = toBase64(new Uint8Array(16).fill(7));
    for (const storedSalt of [saltText, undefined]) {
      const sealed = await sealVaultText(fixture, secret, storedSalt);
      const reference = await referenceText(fixture, secret, sealed);
      expect(sealed).toBe(reference);
      for (const stored of [sealed, reference]) {
        expect(await decryptVault(parseEnvelope(stored), secret)).toEqual(fixture);
      }
    }
  });

  it("matches the first writer over random texts", async () => {
    await fc.assert(
      fc.asyncProperty(randomVault, async (data) => {
        const sealed = await sealVaultText(data, secret, toBase64(new Uint8Array(16)));
        expect(sealed).toBe(await referenceText(data, secret, sealed));
        expect(await decryptVault(parseEnvelope(sealed), secret)).toEqual(data);
      }),
      { numRuns: 60 },
    );
  });
});

describe("readVault", () => {
  it("opens the stored vault with the stored device key", async () => {
    const storage = new MemoryStorage();
    const key = newDeviceKey();
    await writeDeviceKey(key, storage);
    storage.setItem(KEY_VAULT, JSON.stringify(await encryptVault(document, key)));
    expect(await readVault(storage)).toEqual({ data: document, deviceKey: key });
  });

  it("opens with a plain device key of the earlier form and stores it wrapped", async () => {
    const storage = new MemoryStorage();
    const key = newDeviceKey();
    storage.setItem(KEY_DEVICE_KEY, key);
    storage.setItem(KEY_VAULT, JSON.stringify(await encryptVault(document, key)));
    expect((await readVault(storage)).deviceKey).toBe(key);
    expect(isWrappedText(storage.getItem(KEY_DEVICE_KEY))).toBe(true);
    expect((await readVault(storage)).data).toEqual(document);
  });

  it.each([
    ["the vault", KEY_VAULT],
    ["the device key", KEY_DEVICE_KEY],
  ])("is unavailable without %s", async (_, missing) => {
    const storage = new MemoryStorage();
    const key = newDeviceKey();
    await writeDeviceKey(key, storage);
    storage.setItem(KEY_VAULT, JSON.stringify(await encryptVault(document, key)));
    storage.removeItem(missing);
    await expect(readVault(storage)).rejects.toThrow("Local vault is unavailable");
  });

  it.each([
    ["not an envelope", async () => '{"version":1}'],
    [
      "an envelope whose count is beyond the file bound",
      async (key: string) =>
        JSON.stringify({ ...(await encryptVault(document, key)), iterations: 1_000_000_000 }),
    ],
  ])(
    "fails on a stored vault that is %s without deriving, changing nothing",
    async (_case, text) => {
      const storage = new MemoryStorage();
      const key = newDeviceKey();
      await writeDeviceKey(key, storage);
      storage.setItem(KEY_VAULT, await text(key));
      const writes = storage.writes.length;
      await expect(readVault(storage)).rejects.toThrow();
      expect(storage.writes.length).toBe(writes);
    },
  );
});
