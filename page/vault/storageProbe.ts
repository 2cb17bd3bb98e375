// WebKit fails the opening of a database with the same bare UnknownError whether the database's
// file is damaged or the disk has no room left. A small database of our own, written and deleted
// again, tells the two apart: only a database that fails while a new one takes a write is damaged.
import { isSpaceFailure } from "./saveMessages";

const PROBE_DB = "quillet-write-probe";
const PROBE_STORE = "probe";
// Room for a page or two beyond the file itself, as a real write would need.
const PROBE_BYTES = 8192;

function settle(request: IDBRequest): Promise<void> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error("IndexedDB request failed"));
  });
}

function openProbe(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(PROBE_DB, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(PROBE_STORE)) {
        request.result.createObjectStore(PROBE_STORE, { keyPath: "id" });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB did not open"));
    request.onblocked = () => reject(new Error("IndexedDB is blocked"));
  });
}

function writeProbe(db: IDBDatabase): Promise<void> {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(PROBE_STORE, "readwrite");
    tx.objectStore(PROBE_STORE).put({ id: 1, bytes: new Uint8Array(PROBE_BYTES).buffer });
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error("IndexedDB write failed"));
    tx.onabort = () => reject(tx.error ?? new Error("IndexedDB write aborted"));
  });
}

/** Whether IndexedDB takes a new database and a write into it now; never fails. */
export async function indexedDbTakesWrites(
  factory: IDBFactory | undefined = globalThis.indexedDB,
): Promise<boolean> {
  if (!factory) return false;
  try {
    const db = await openProbe(factory);
    try {
      await writeProbe(db);
    } finally {
      db.close();
    }
    return true;
  } catch {
    return false;
  } finally {
    await settle(factory.deleteDatabase(PROBE_DB)).catch(() => {});
  }
}

/** Why a database did not open: its file is damaged, there is no room, or something else. */
export type OpenFailureKind = "damaged" | "no-room" | "other";

/**
 * Why a database whose opening failed with `error` did not open. Damaged only when the engine
 * gave no reason (an UnknownError that names no lack of room) and a new database takes a
 * write: a full disk, a newer version or another page holding the database never counts as
 * damage.
 */
export async function openFailureKind(
  error: unknown,
  factory: IDBFactory | undefined = globalThis.indexedDB,
): Promise<OpenFailureKind> {
  if (isSpaceFailure(error)) return "no-room";
  const unexplained =
    (error instanceof DOMException || error instanceof Error) && error.name === "UnknownError";
  if (!unexplained) return "other";
  return (await indexedDbTakesWrites(factory)) ? "damaged" : "no-room";
}
