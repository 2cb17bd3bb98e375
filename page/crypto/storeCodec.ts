// Reading and writing one account-area store: an envelope of compact JSON with
// the store's fixed additional data.
import { setItemMirrored } from "../storage/mirroredWrite";
import { assertWritesOpen } from "../storage/writeGate";
import { fromBase64, fromUtf8, randomBytes, utf8 } from "./base64";
import { openBytes, parseEnvelope, sealBytes } from "./envelope";
import { assertMigrationAllows } from "./migrationGate";
import { PBKDF2_ITERATIONS, SALT_BYTES } from "./params";

export interface StoreFormat {
  storageKey: string;
  additionalData: string;
}

/**
 * The salt for the next write: the stored one when the stored envelope already
 * has the current iteration count and a 16-byte salt, else fresh bytes.
 */
export function keepStoreSalt(storage: Storage, storageKey: string): Uint8Array<ArrayBuffer> {
  const stored = storage.getItem(storageKey);
  if (stored) {
    try {
      const value: unknown = JSON.parse(stored);
      if (typeof value === "object" && value !== null) {
        const { iterations, salt } = value as Record<string, unknown>;
        if (iterations === PBKDF2_ITERATIONS && typeof salt === "string") {
          const bytes = fromBase64(salt);
          if (bytes.length === SALT_BYTES) return bytes;
        }
      }
    } catch {
      // Anything unreadable gets a new salt.
    }
  }
  return randomBytes(SALT_BYTES);
}

/** The decrypted plaintext value, or undefined when nothing is stored. */
export async function readStoreValue(
  storage: Storage,
  format: StoreFormat,
  keyText: string,
): Promise<unknown> {
  const stored = storage.getItem(format.storageKey);
  if (stored === null || stored === "") return undefined;
  const envelope = parseEnvelope(stored);
  const plaintext = await openBytes(envelope, keyText, utf8(format.additionalData));
  return JSON.parse(fromUtf8(plaintext));
}

export async function writeStoreValue(
  storage: Storage,
  format: StoreFormat,
  keyText: string,
  value: unknown,
): Promise<void> {
  const salt = keepStoreSalt(storage, format.storageKey);
  const envelope = await sealBytes(
    utf8(JSON.stringify(value)),
    keyText,
    salt,
    utf8(format.additionalData),
  );
  assertWritesOpen();
  assertMigrationAllows(storage, keyText);
  await setItemMirrored(storage, format.storageKey, JSON.stringify(envelope));
}
