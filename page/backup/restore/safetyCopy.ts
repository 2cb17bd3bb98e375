// The copy of the current contents a restore takes before it replaces
// anything; left behind only by a restore that neither finished nor rolled back.
import { CAUSE_SAFETY_COPY_DAMAGED, DamagedDatabaseError } from "../errors";
import {
  deleteDatabase,
  explainedOpenFailure,
  inTransaction,
  openDatabase,
  openExisting,
} from "../idb";
import type { DataSnapshot } from "../snapshot/snapshot";

export const SAFETY_COPY_DB = "quillet-import-backup";
export const SAFETY_COPY_VERSION = 1;
export const SAFETY_COPY_STORE = "backup";
const SAFETY_COPY_ID = "last";

/** The stored record: the current form, or the earlier one with the snapshot as JSON text. */
export type SafetyCopy = { id: string; payload: DataSnapshot } | { id: string; json: string };

function openSafetyCopyOnce(): Promise<IDBDatabase> {
  return openDatabase(SAFETY_COPY_DB, SAFETY_COPY_VERSION, (db) => {
    if (!db.objectStoreNames.contains(SAFETY_COPY_STORE)) {
      db.createObjectStore(SAFETY_COPY_STORE, { keyPath: "id" });
    }
  });
}

/** Opens the copy's database for writing; a damaged one holds nothing that opens and is made new. */
async function openSafetyCopy(): Promise<IDBDatabase> {
  try {
    return await openSafetyCopyOnce();
  } catch (error) {
    const explained = await explainedOpenFailure(SAFETY_COPY_DB, error, CAUSE_SAFETY_COPY_DAMAGED);
    if (!(explained instanceof DamagedDatabaseError)) throw explained;
    await deleteDatabase(SAFETY_COPY_DB);
    return openSafetyCopyOnce();
  }
}

/** Replaces the safety copy by `snapshot`, or clears it when none is given. */
export async function putSafetyCopy(snapshot?: DataSnapshot): Promise<void> {
  const db = await openSafetyCopy();
  try {
    await inTransaction(db, [SAFETY_COPY_STORE], "readwrite", (tx) => {
      const store = tx.objectStore(SAFETY_COPY_STORE);
      store.clear();
      if (snapshot) store.put({ id: SAFETY_COPY_ID, payload: snapshot } satisfies SafetyCopy);
    });
  } finally {
    db.close();
  }
}

/**
 * Removes the safety copy. A clearing transaction needs room of its own, which a full disk may
 * not have; deleting the database then frees it.
 */
export async function dropSafetyCopy(): Promise<void> {
  try {
    await putSafetyCopy();
  } catch {
    await deleteDatabase(SAFETY_COPY_DB);
  }
}

/**
 * The records of the safety copy's store; none when its database does not exist, or its file is
 * damaged (no copy in it opens; the next copy replaces it).
 */
export async function readSafetyCopies(): Promise<unknown[]> {
  let db: IDBDatabase | null;
  try {
    db = await openExisting(SAFETY_COPY_DB, CAUSE_SAFETY_COPY_DAMAGED);
  } catch (error) {
    if (error instanceof DamagedDatabaseError) return [];
    throw error;
  }
  if (!db) return [];
  try {
    if (!db.objectStoreNames.contains(SAFETY_COPY_STORE)) return [];
    return await inTransaction(db, [SAFETY_COPY_STORE], "readonly", (tx) => {
      const found: unknown[] = [];
      const request = tx.objectStore(SAFETY_COPY_STORE).getAll();
      request.onsuccess = () => found.push(...request.result);
      return found;
    });
  } finally {
    db.close();
  }
}

/** Whether a safety copy is left; any failure counts as none. */
export async function hasSafetyCopy(): Promise<boolean> {
  try {
    return (await readSafetyCopies()).length > 0;
  } catch {
    return false;
  }
}

/** The snapshot a record holds, unchecked: its `payload`, or its `json` parsed. */
export function safetyCopyPayload(record: unknown): unknown {
  if (typeof record !== "object" || record === null) return undefined;
  const copy = record as Record<string, unknown>;
  if (copy.payload !== undefined) return copy.payload;
  return typeof copy.json === "string" ? JSON.parse(copy.json) : undefined;
}
