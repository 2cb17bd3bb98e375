// Reading and replacing the two picture databases as wholes, store by store,
// without the picture store itself.
import { decodeBinary, encodeBinary } from "./binary";
import { CAUSE_PICTURES_DAMAGED, CAUSE_THUMBS_DAMAGED, DamagedDatabaseError } from "../errors";
import {
  deleteDatabase,
  explainedOpenFailure,
  inTransaction,
  openDatabase,
  openExisting,
  openIfExists,
  readExistingDatabase,
  reportedDatabaseNames,
} from "../idb";
import {
  IMAGES_DB,
  isPictureRecordId,
  PICTURE_DATABASES,
  STANDARD_STORES,
  THUMBS_DB,
  type DatabaseRecords,
  type PictureDatabase,
} from "./snapshot";

const PICTURE_DB_VERSION = 1;

const DAMAGED_WORDS: Record<PictureDatabase, string> = {
  [IMAGES_DB]: CAUSE_PICTURES_DAMAGED,
  [THUMBS_DB]: CAUSE_THUMBS_DAMAGED,
};

/** Whether a picture database the engine did not list is there all the same. */
async function presentUnlisted(name: PictureDatabase): Promise<boolean> {
  try {
    const db = await openIfExists(name);
    db?.close();
    return db !== null;
  } catch {
    // There, and not opening: the readers meet it and say why.
    return true;
  }
}

/**
 * The names of the page's databases. A web view that cannot list them
 * reports both picture databases, so no picture is missed; the readers then
 * open them without creating them. WebKit leaves a database whose file does
 * not open out of its list, so an unlisted picture database is looked for:
 * taking it for absent would leave its pictures out of every backup unsaid.
 */
export async function listDatabases(): Promise<string[]> {
  const reported = await reportedDatabaseNames();
  if (reported === null) return [...PICTURE_DATABASES];
  const names = [...reported];
  for (const name of PICTURE_DATABASES) {
    if (!names.includes(name) && (await presentUnlisted(name))) names.push(name);
  }
  return names;
}

/** Opens an existing picture database; a failure says whether its file is damaged. */
export function openPictureDatabase(name: PictureDatabase): Promise<IDBDatabase | null> {
  return openExisting(name, DAMAGED_WORDS[name]);
}

/**
 * Whether the picture database exists; a damaged one counts, so that replacing it makes it new.
 */
export async function pictureDatabaseExists(name: PictureDatabase): Promise<boolean> {
  try {
    const db = await openPictureDatabase(name);
    db?.close();
    return db !== null;
  } catch (error) {
    if (error instanceof DamagedDatabaseError) return true;
    throw error;
  }
}

/** Every store of the database with its raw records, or null when it does not exist. */
export function readPictureRecords(name: PictureDatabase): Promise<DatabaseRecords | null> {
  return readExistingDatabase(name, openPictureDatabase);
}

/** Every store of the database with its records encoded, or null when it does not exist. */
export async function readPictureDatabase(name: PictureDatabase): Promise<DatabaseRecords | null> {
  const stores = await readPictureRecords(name);
  if (!stores) return null;
  const encoded: DatabaseRecords = {};
  for (const [store, records] of Object.entries(stores)) {
    encoded[store] = records.map(encodeBinary);
  }
  return encoded;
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
  let db: IDBDatabase;
  try {
    db = await openWithStores(name, records);
  } catch (error) {
    const explained = await explainedOpenFailure(name, error, DAMAGED_WORDS[name]);
    // A damaged file holds nothing that opens: it is replaced by a new database.
    if (!(explained instanceof DamagedDatabaseError)) throw explained;
    await deleteDatabase(name);
    db = await openWithStores(name, records);
  }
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

/**
 * Pictures stored now: 0 when the database or its `meta` store does not exist, or its file is
 * damaged (no picture in it opens).
 */
export async function currentImageCount(): Promise<number> {
  let db: IDBDatabase | null;
  try {
    db = await openPictureDatabase(IMAGES_DB);
  } catch (error) {
    if (error instanceof DamagedDatabaseError) return 0;
    throw error;
  }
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
