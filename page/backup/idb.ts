// Small promise wrappers over IndexedDB for the backup's direct, record by
// record access to the page's databases.
import { indexedDbTakesWrites, openFailureKind } from "../vault/storageProbe";
import {
  BackupError,
  CAUSE_NO_SPACE,
  DamagedDatabaseError,
  failureCause,
  NamedCauseError,
  TRANSACTION_ABORTED,
} from "./errors";

export function idbFactory(): IDBFactory {
  const factory: IDBFactory | undefined = globalThis.indexedDB;
  if (!factory) throw new Error("IndexedDB is unavailable");
  return factory;
}

function requestError(request: IDBRequest | IDBOpenDBRequest): Error {
  return request.error ?? new BackupError(TRANSACTION_ABORTED);
}

/** Opens at `version`; `upgrade` runs in the version change, as IndexedDB calls it. */
export function openDatabase(
  name: string,
  version: number,
  upgrade: (db: IDBDatabase, oldVersion: number) => void,
): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = idbFactory().open(name, version);
    request.onupgradeneeded = (event) => upgrade(request.result, event.oldVersion);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(requestError(request));
    request.onblocked = () => reject(new Error(`${name} is in use by another page`));
  });
}

/**
 * Opens a database at its present version, or gives null when it does not
 * exist: an open that would create it is aborted, so none is left behind.
 */
export function openIfExists(name: string): Promise<IDBDatabase | null> {
  return new Promise((resolve, reject) => {
    const request = idbFactory().open(name);
    let creating = false;
    request.onupgradeneeded = (event) => {
      if (event.oldVersion === 0) {
        creating = true;
        request.transaction?.abort();
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = (event) => {
      if (creating) {
        event.preventDefault();
        resolve(null);
      } else {
        reject(requestError(request));
      }
    };
    request.onblocked = () => reject(new Error(`${name} is in use by another page`));
  });
}

export function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = idbFactory().deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(requestError(request));
    request.onblocked = () => reject(new Error(`${name} is in use by another page`));
  });
}

/**
 * Runs `body` in one transaction and settles once it has committed, with
 * what `body` returned. Requests must chain through callbacks only, so the
 * transaction stays active between them.
 */
export function inTransaction<T>(
  db: IDBDatabase,
  stores: string[],
  mode: IDBTransactionMode,
  body: (tx: IDBTransaction) => T,
): Promise<T> {
  return new Promise((resolve, reject) => {
    let tx: IDBTransaction | undefined;
    let result: T;
    try {
      tx = db.transaction(stores, mode);
      result = body(tx);
    } catch (error) {
      // Requests already made (a clear, say) must not commit without the rest.
      try {
        tx?.abort();
      } catch {
        // Already finished or aborted.
      }
      reject(error);
      return;
    }
    tx.oncomplete = () => resolve(result);
    tx.onerror = () => reject(tx.error ?? new BackupError(TRANSACTION_ABORTED));
    tx.onabort = () => reject(tx.error ?? new BackupError(TRANSACTION_ABORTED));
  });
}

/** Every record of each store, read in one read-only transaction. */
export async function readAllStores(db: IDBDatabase): Promise<Record<string, unknown[]>> {
  const names = Array.from(db.objectStoreNames);
  const records: Record<string, unknown[]> = {};
  if (names.length === 0) return records;
  await inTransaction(db, names, "readonly", (tx) => {
    for (const name of names) {
      const request = tx.objectStore(name).getAll();
      request.onsuccess = () => {
        records[name] = request.result;
      };
    }
  });
  return records;
}

/**
 * Every store of the database with its raw records, or null when it does not exist; `open`
 * opens it without creating it.
 */
export async function readExistingDatabase<Name extends string>(
  name: Name,
  open: (name: Name) => Promise<IDBDatabase | null> = openIfExists,
): Promise<Record<string, unknown[]> | null> {
  const db = await open(name);
  if (!db) return null;
  try {
    return await readAllStores(db);
  } finally {
    db.close();
  }
}

/** The database names IndexedDB reports, or null when it cannot list them. */
export async function reportedDatabaseNames(): Promise<string[] | null> {
  try {
    const factory = idbFactory();
    if (typeof factory.databases !== "function") return null;
    const infos = await factory.databases();
    return infos.flatMap((info) => (typeof info.name === "string" ? [info.name] : []));
  } catch {
    return null;
  }
}

/**
 * The failure of opening `name`, explained: a damaged file (`damagedWords` name it), or no room
 * for the database; any other failure as it is.
 */
export async function explainedOpenFailure(
  name: string,
  error: unknown,
  damagedWords: string,
): Promise<unknown> {
  const kind = await openFailureKind(error);
  if (kind === "damaged") return new DamagedDatabaseError(name, damagedWords, error);
  if (kind === "no-room") return new NamedCauseError(CAUSE_NO_SPACE, error);
  return error;
}

/**
 * Opens a database at its present version, or gives null when it does not exist; a failure to
 * open one that exists is explained (see explainedOpenFailure).
 */
export async function openExisting(
  name: string,
  damagedWords: string,
): Promise<IDBDatabase | null> {
  try {
    return await openIfExists(name);
  } catch (error) {
    throw await explainedOpenFailure(name, error, damagedWords);
  }
}

/**
 * The cause of a failure in the user's words. A failure that names none (WebKit ends a write
 * on a full disk with a bare abort) is put to IndexedDB: when no new database takes a write,
 * the disk is full.
 */
export async function explainedCause(error: unknown): Promise<string> {
  const named = failureCause(error);
  if (named !== "") return named;
  return (await indexedDbTakesWrites()) ? "" : CAUSE_NO_SPACE;
}
