// Reading and replacing the two picture databases as wholes, store by store,
// without the picture store itself.
import { decodeBinary, encodeBinary } from "./binary";
import {
  deleteDatabase,
  inTransaction,
  openDatabase,
  openIfExists,
  readAllStores,
  reportedDatabaseNames,
} from "../idb";
import {
  IMAGES_DB,
  isPictureRecordId,
  PICTURE_DATABASES,
  STANDARD_STORES,
  type DatabaseRecords,
  type PictureDatabase,
} from "./snapshot";

const PICTURE_DB_VERSION = 1;

/**
 * The names of the page's databases. A web view that cannot list them
 * reports both picture databases, so no picture is missed; the readers then
 * open them without creating them.
 */
export async function listDatabases(): Promise<string[]> {
  return (await reportedDatabaseNames()) ?? [...PICTURE_DATABASES];
}

/** Every store of the database with its records encoded, or null when it does not exist. */
export async function readPictureDatabase(name: PictureDatabase): Promise<DatabaseRecords | null> {
  const db = await openIfExists(name);
  if (!db) return null;
  try {
    const stores = await readAllStores(db);
    const encoded: DatabaseRecords = {};
    for (const [store, records] of Object.entries(stores)) {
      encoded[store] = records.map(encodeBinary);
    }
    return encoded;
  } finally {
    db.close();
  }
}

function openWithStores(name: PictureDatabase, records: DatabaseRecords): Promise<IDBDatabase> {
  const wanted = new Set([...STANDARD_STORES[name], ...Object.keys(records)]);
  return openDatabase(name, PICTURE_DB_VERSION, (db) => {
    for (const store of wanted) {
      if (!db.objectStoreNames.contains(store)) db.createObjectStore(store, { keyPath: "id" });
    }
  });
}

function holdsRecords(records: DatabaseRecords): boolean {
  return Object.values(records).some((list) => list.length > 0);
}

/**
 * Replaces the database's contents by `records` (absent stores end empty) in
 * one read-write transaction, so it holds either the old or the new records.
 */
export async function replacePictureDatabase(
  name: PictureDatabase,
  records: DatabaseRecords,
): Promise<void> {
  let db = await openWithStores(name, records);
  if (db.objectStoreNames.length === 0) {
    // Made empty by an open without a version: it never got its stores, so
    // nothing is lost by creating it again with them.
    db.close();
    if (!holdsRecords(records)) return;
    await deleteDatabase(name);
    db = await openWithStores(name, records);
  }
  try {
    const stores = Array.from(db.objectStoreNames);
    await inTransaction(db, stores, "readwrite", (tx) => {
      for (const store of stores) tx.objectStore(store).clear();
      for (const [store, list] of Object.entries(records)) {
        const target = tx.objectStore(store);
        for (const record of list) target.put(decodeBinary(record));
      }
    });
  } finally {
    db.close();
  }
}

/** Pictures stored now: 0 when the database or its `meta` store does not exist. */
export async function currentImageCount(): Promise<number> {
  const db = await openIfExists(IMAGES_DB);
  if (!db) return 0;
  try {
    if (!db.objectStoreNames.contains("meta")) return 0;
    const keys = await inTransaction(db, ["meta"], "readonly", (tx) => {
      const found: { keys: IDBValidKey[] } = { keys: [] };
      const request = tx.objectStore("meta").getAllKeys();
      request.onsuccess = () => {
        found.keys = request.result;
      };
      return found;
    });
    return keys.keys.filter(isPictureRecordId).length;
  } finally {
    db.close();
  }
}
