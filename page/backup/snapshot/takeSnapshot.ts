// Taking and applying whole snapshots of the page's data.
import { deviceKeyRecord } from "../../crypto/deviceKey";
import { isWrappedText, unwrapText } from "../../crypto/wrappedText";
import { KEY_DEVICE_KEY, KEY_TINIFY_KEY } from "../../storage/storageKeys";
import { storageMirror } from "../../vault/storageMirror";
import { collectSettings, type SnapshotDestination } from "./collectSettings";
import { compressionKeyRecord } from "./compressionKey";
import { CAUSE_KEY_STORE, DamagedDatabaseError, NamedCauseError } from "../errors";
import { isSpaceFailure } from "../../vault/saveMessages";
import {
  KEPT_BY_RESTORE_KEYS,
  NEVER_EXPORTED_KEYS,
  NOT_COLLECTED_KEYS,
  pageKeysOf,
} from "./keySets";
import {
  listDatabases,
  pictureDatabaseExists,
  readPictureDatabase,
  replacePictureDatabase,
} from "./pictureDatabases";
import { PICTURE_DATABASES, THUMBS_DB, type DataSnapshot, type DatabaseRecords } from "./snapshot";

export async function takeSnapshot(
  destination: SnapshotDestination,
  storage: Storage = globalThis.localStorage,
): Promise<DataSnapshot> {
  const snapshot: DataSnapshot = {
    localStorage: await collectSettings(destination, storage),
    indexedDB: {},
  };
  const present = await listDatabases();
  for (const name of PICTURE_DATABASES) {
    if (!present.includes(name)) continue;
    let records: DatabaseRecords | null;
    try {
      records = await readPictureDatabase(name);
    } catch (error) {
      // Thumbnails are made again from the pictures; and a damaged database holds nothing a
      // copy in the page's storage could keep, while a restore replaces it by a new one.
      const skipped = name === THUMBS_DB || destination === "page-storage";
      if (error instanceof DamagedDatabaseError && skipped) continue;
      throw error;
    }
    if (records) snapshot.indexedDB[name] = records;
  }
  return snapshot;
}

/**
 * The value a snapshot key is stored as: the two secrets wrapped under this install's key, null
 * for an empty compression key (none is stored), any other value as it is.
 */
async function storedForm(key: string, value: string): Promise<string | null> {
  if (isWrappedText(value)) return value;
  if (key === KEY_DEVICE_KEY) return deviceKeyRecord(value);
  if (key === KEY_TINIFY_KEY) return compressionKeyRecord(value);
  return value;
}

/** The secret's key text when the wrapped record opens here, else the record as it is. */
export async function openedSecret(key: string, value: string): Promise<string> {
  if (!isWrappedText(value)) return value;
  try {
    return await unwrapText(value, key);
  } catch {
    return value;
  }
}

/** Whether the stored record holds the value already: its text, or the secret it wraps. */
async function holdsAlready(storage: Storage, key: string, value: string): Promise<boolean> {
  const stored = storage.getItem(key);
  if (stored === value) return true;
  if (stored === null || !isWrappedText(stored) || !isWrappedText(value)) return false;
  return (await openedSecret(key, stored)) === (await openedSecret(key, value));
}

/**
 * Every setting the snapshot restores, in its stored form. Made before anything is replaced, so
 * that a key which cannot be stored here fails the restore while the old contents are whole.
 */
async function settingsToSet(snapshot: DataSnapshot): Promise<[string, string][]> {
  const settings: [string, string][] = [];
  for (const [key, value] of Object.entries(snapshot.localStorage)) {
    if (NOT_COLLECTED_KEYS.has(key) || NEVER_EXPORTED_KEYS.has(key)) continue;
    let stored: string | null;
    try {
      stored = await storedForm(key, value);
    } catch (error) {
      throw isSpaceFailure(error) ? error : new NamedCauseError(CAUSE_KEY_STORE, error);
    }
    if (stored !== null) settings.push([key, stored]);
  }
  return settings;
}

/**
 * Replaces the picture databases and the prefixed settings by the
 * snapshot's. Writes directly: a restore runs it with store writes closed.
 */
export async function applySnapshot(
  snapshot: DataSnapshot,
  storage: Storage = globalThis.localStorage,
  { rollback = false }: { rollback?: boolean } = {},
): Promise<void> {
  const settings = await settingsToSet(snapshot);
  // Only what differs is written: a record written again with what it holds is one more write
  // that a disk dropping writes in silence can lose, and a record the snapshot sets is not
  // removed first, so such a disk keeps at least the old one. Judged before anything is
  // replaced, so that the writes to local storage follow one another with no wait between.
  const changed: [string, string][] = [];
  for (const [key, value] of settings) {
    if (!(await holdsAlready(storage, key, value))) changed.push([key, value]);
  }
  for (const name of PICTURE_DATABASES) {
    const records = snapshot.indexedDB[name];
    if (records) await replacePictureDatabase(name, records);
    else if (await pictureDatabaseExists(name)) await replacePictureDatabase(name, {});
  }
  const setting = new Set(settings.map(([key]) => key));
  for (const key of pageKeysOf(storage)) {
    if (NEVER_EXPORTED_KEYS.has(key) || KEPT_BY_RESTORE_KEYS.has(key)) continue;
    if (!setting.has(key)) storage.removeItem(key);
  }
  for (const [key, value] of changed) storage.setItem(key, value);
  // The next start takes the shell's mirror for what was confirmed, so a restore counts only
  // once the mirror holds it. A rollback puts back what the mirror still holds when the
  // restore's own write failed, so its failure to write changes nothing.
  const confirmed = storageMirror(storage)?.commit();
  if (rollback) await confirmed?.catch(() => {});
  else await confirmed;
}
