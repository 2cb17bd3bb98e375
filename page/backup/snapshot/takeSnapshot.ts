// Taking and applying whole snapshots of the page's data.
import { writeDeviceKey } from "../../crypto/deviceKey";
import { isWrappedText } from "../../crypto/wrappedText";
import { KEY_DEVICE_KEY, KEY_TINIFY_KEY } from "../../vault/storageKeys";
import { storageMirror } from "../../vault/storageMirror";
import { collectSettings, type SnapshotDestination } from "./collectSettings";
import { writeCompressionKey } from "./compressionKey";
import { openIfExists } from "../idb";
import {
  KEPT_BY_RESTORE_KEYS,
  NEVER_EXPORTED_KEYS,
  NOT_COLLECTED_KEYS,
  pageKeysOf,
} from "./keySets";
import { listDatabases, readPictureDatabase, replacePictureDatabase } from "./pictureDatabases";
import { PICTURE_DATABASES, type DataSnapshot } from "./snapshot";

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
    const records = await readPictureDatabase(name);
    if (records) snapshot.indexedDB[name] = records;
  }
  return snapshot;
}

async function exists(name: string): Promise<boolean> {
  const db = await openIfExists(name);
  db?.close();
  return db !== null;
}

/** Sets one snapshot key; the two secrets are stored wrapped under this install's key. */
async function restoreSetting(key: string, value: string, storage: Storage): Promise<void> {
  if ((key === KEY_DEVICE_KEY || key === KEY_TINIFY_KEY) && !isWrappedText(value)) {
    if (key === KEY_DEVICE_KEY) await writeDeviceKey(value, storage);
    else await writeCompressionKey(value, storage);
    return;
  }
  storage.setItem(key, value);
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
  for (const name of PICTURE_DATABASES) {
    const records = snapshot.indexedDB[name];
    if (records) await replacePictureDatabase(name, records);
    else if (await exists(name)) await replacePictureDatabase(name, {});
  }
  for (const key of pageKeysOf(storage)) {
    if (!NEVER_EXPORTED_KEYS.has(key) && !KEPT_BY_RESTORE_KEYS.has(key)) storage.removeItem(key);
  }
  for (const [key, value] of Object.entries(snapshot.localStorage)) {
    if (NOT_COLLECTED_KEYS.has(key) || NEVER_EXPORTED_KEYS.has(key)) continue;
    await restoreSetting(key, value, storage);
  }
  // The next start takes the shell's mirror for what was confirmed, so a restore counts only
  // once the mirror holds it. A rollback puts back what the mirror still holds when the
  // restore's own write failed, so its failure to write changes nothing.
  const confirmed = storageMirror(storage)?.commit();
  if (rollback) await confirmed?.catch(() => {});
  else await confirmed;
}
