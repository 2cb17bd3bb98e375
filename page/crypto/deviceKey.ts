// The per-install device key: 32 random bytes held as their base64 text, the
// password of the main vault. Stored wrapped; a plain key of the earlier form
// is accepted once and rewritten.
import { KEY_DEVICE_KEY } from "../storage/storageKeys";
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

// The key this run opened the vault with while its record could not be stored again (no
// wrapping key can be kept in IndexedDB). It stands in for a record that does not open, for the
// rest of the run only; the record stays as it was.
const heldForRun = new WeakMap<Storage, string>();

/** Keeps `keyText` for this run, for reads whose stored record does not open. */
export function holdDeviceKeyForRun(keyText: string, storage: Storage = globalThis.localStorage) {
  heldForRun.set(storage, keyText);
}

async function openWrapped(stored: string, storage: Storage): Promise<string> {
  try {
    return await unwrapText(stored, KEY_DEVICE_KEY);
  } catch (error) {
    const held = heldForRun.get(storage);
    if (held === undefined) throw error;
    return held;
  }
}

/**
 * The device key text, or null when none is stored. Fails, leaving the stored
 * value as it is, when the value is neither an openable wrapped record nor a
 * plain key (a damaged record must not be mistaken for a key and rewritten),
 * unless this run holds the key the vault opened with.
 */
export async function readDeviceKey(
  storage: Storage = globalThis.localStorage,
): Promise<string | null> {
  const stored = storage.getItem(KEY_DEVICE_KEY);
  if (stored === null || stored === "") return null;
  if (isWrappedText(stored)) return openWrapped(stored, storage);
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

/** The stored form of the key text: wrapped under this install's wrapping key. */
export function deviceKeyRecord(keyText: string): Promise<string> {
  return wrapText(keyText, KEY_DEVICE_KEY);
}

/** Wraps the key and only then replaces the stored value. */
export async function writeDeviceKey(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const record = await deviceKeyRecord(keyText);
  storage.setItem(KEY_DEVICE_KEY, record);
}
