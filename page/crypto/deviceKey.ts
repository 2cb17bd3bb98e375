// The per-install device key: 32 random bytes held as their base64 text, the
// password of the main vault. Stored wrapped; a plain key of the earlier form
// is accepted once and rewritten.
import { KEY_DEVICE_KEY } from "../vault/storageKeys";
import { fromBase64, randomBytes, toBase64 } from "./base64";
import { isWrappedText, unwrapText, wrapText } from "./wrappedText";

const DEVICE_KEY_BYTES = 32;

export function newDeviceKey(): string {
  return toBase64(randomBytes(DEVICE_KEY_BYTES));
}

/** Standard base64 of exactly 32 bytes, as `newDeviceKey` makes. */
export function isDeviceKeyText(value: string): boolean {
  if (value.length !== 44) return false;
  try {
    const bytes = fromBase64(value);
    return bytes.length === DEVICE_KEY_BYTES && toBase64(bytes) === value;
  } catch {
    return false;
  }
}

/**
 * The device key text, or null when none is stored. Fails, leaving the stored
 * value as it is, when the value is neither an openable wrapped record nor a
 * plain key (a damaged record must not be mistaken for a key and rewritten).
 */
export async function readDeviceKey(
  storage: Storage = globalThis.localStorage,
): Promise<string | null> {
  const stored = storage.getItem(KEY_DEVICE_KEY);
  if (stored === null || stored === "") return null;
  if (isWrappedText(stored)) return unwrapText(stored, KEY_DEVICE_KEY);
  const plain = await deviceKeyOfRecord(stored);
  try {
    await writeDeviceKey(stored, storage);
  } catch {
    // The plain key still opens the vault; the next read tries the rewrite again.
  }
  return plain;
}

/** The key text a stored key record holds, read without rewriting anything; fails when none. */
export async function deviceKeyOfRecord(stored: string): Promise<string> {
  if (isWrappedText(stored)) return unwrapText(stored, KEY_DEVICE_KEY);
  if (!isDeviceKeyText(stored)) throw new Error("Stored device key is unreadable");
  return stored;
}

/** Wraps the key and only then replaces the stored value. */
export async function writeDeviceKey(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const record = await wrapText(keyText, KEY_DEVICE_KEY);
  storage.setItem(KEY_DEVICE_KEY, record);
}
