// The prefixed settings a snapshot carries, with the two wrapped secrets in
// the form its destination needs.
import { lockTextOwing } from "../../crypto/accountLock";
import { readDeviceKey } from "../../crypto/deviceKey";
import { isWrappedText, unwrapText } from "../../crypto/wrappedText";
import { KEY_ACCOUNT_LOCK, KEY_DEVICE_KEY, KEY_TINIFY_KEY } from "../../storage/storageKeys";
import { copiedKeysOf } from "../../vault/snapshotKeys";
import { writeCompressionKey } from "./compressionKey";

/**
 * Where a snapshot goes: a file sealed under the user's password, a daily
 * backup file the shell keeps, or the page's own storage (the safety copy).
 * Files leave this install, so they carry the device key text itself.
 */
export type SnapshotDestination = "full-backup-file" | "daily-backup-file" | "page-storage";

async function deviceKeyFor(
  destination: SnapshotDestination,
  stored: string,
  storage: Storage,
): Promise<string | null> {
  if (destination === "page-storage") return stored;
  // A record that does not open fails the whole snapshot: a file without a
  // usable device key could not open its own vault.
  return readDeviceKey(storage);
}

async function compressionKeyFor(
  destination: SnapshotDestination,
  stored: string,
  storage: Storage,
): Promise<string | null> {
  if (destination === "page-storage") return stored;
  const wrapped = isWrappedText(stored);
  if (destination === "full-backup-file") {
    if (!wrapped) return stored;
    try {
      return await unwrapText(stored, KEY_TINIFY_KEY);
    } catch {
      return null;
    }
  }
  if (wrapped) return stored;
  try {
    await writeCompressionKey(stored, storage);
    return storage.getItem(KEY_TINIFY_KEY);
  } catch {
    return null;
  }
}

export async function collectSettings(
  destination: SnapshotDestination,
  storage: Storage = globalThis.localStorage,
): Promise<Record<string, string>> {
  const settings: Record<string, string> = {};
  for (const key of copiedKeysOf(storage)) {
    const stored = storage.getItem(key);
    if (stored === null) continue;
    let value: string | null = stored;
    if (key === KEY_DEVICE_KEY) value = await deviceKeyFor(destination, stored, storage);
    else if (key === KEY_TINIFY_KEY) value = await compressionKeyFor(destination, stored, storage);
    // The re-seal the lock may owe is this install's, for the daily files kept here; a file
    // restored elsewhere, or here later, must not bring it along.
    else if (key === KEY_ACCOUNT_LOCK && destination !== "page-storage") {
      value = lockTextOwing(stored, false);
    }
    if (value !== null) settings[key] = value;
  }
  return settings;
}
