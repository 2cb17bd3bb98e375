// The install's wrapping key: one non-extractable AES-GCM key that IndexedDB
// keeps as a key object, so the secret texts in local storage are useless
// without this profile's database.

export const KEYS_DB_NAME = "quillet-keys";
export const KEYS_DB_VERSION = 1;
export const KEYS_STORE = "keys";
export const WRAPPING_KEY_ID = "device-key-wrap";

interface KeyRecord {
  id: string;
  key: CryptoKey;
}

function openKeysDb(): Promise<IDBDatabase> {
  const factory: IDBFactory | undefined = globalThis.indexedDB;
  if (!factory) return Promise.reject(new Error("IndexedDB is unavailable"));
  return new Promise((resolve, reject) => {
    const request = factory.open(KEYS_DB_NAME, KEYS_DB_VERSION);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(KEYS_STORE)) {
        request.result.createObjectStore(KEYS_STORE, { keyPath: "id" });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB is unavailable"));
    request.onblocked = () => reject(new Error("IndexedDB is blocked"));
  });
}

function keyOf(record: unknown): CryptoKey | undefined {
  if (record === undefined) return undefined;
  const key = (record as Partial<KeyRecord> | null)?.key;
  if (!(key instanceof CryptoKey)) throw new Error("Stored wrapping key is damaged");
  return key;
}

/**
 * Runs `body` in one transaction and settles with the record it reports once
 * the transaction has committed. Requests chain through callbacks only, so the
 * transaction stays active between them.
 */
function inTransaction(
  db: IDBDatabase,
  mode: IDBTransactionMode,
  body: (store: IDBObjectStore, report: (record: unknown) => void) => void,
): Promise<CryptoKey | undefined> {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(KEYS_STORE, mode);
    let record: unknown;
    tx.oncomplete = () => {
      try {
        resolve(keyOf(record));
      } catch (error) {
        reject(error);
      }
    };
    tx.onerror = () => reject(tx.error ?? new Error("IndexedDB transaction failed"));
    tx.onabort = () => reject(tx.error ?? new Error("IndexedDB transaction aborted"));
    body(tx.objectStore(KEYS_STORE), (value) => {
      record = value;
    });
  });
}

function readStoredKey(db: IDBDatabase): Promise<CryptoKey | undefined> {
  return inTransaction(db, "readonly", (store, report) => {
    const get = store.get(WRAPPING_KEY_ID);
    get.onsuccess = () => report(get.result);
  });
}

/**
 * Stores the candidate unless a key is already there and returns whichever key
 * the database holds. Get, add and read-back share one read-write transaction,
 * so two pages creating at once end up with the same key.
 */
async function storeKeyOnce(db: IDBDatabase, candidate: CryptoKey): Promise<CryptoKey> {
  const stored = await inTransaction(db, "readwrite", (store, report) => {
    const get = store.get(WRAPPING_KEY_ID);
    get.onsuccess = () => {
      if (get.result === undefined) {
        const record: KeyRecord = { id: WRAPPING_KEY_ID, key: candidate };
        store.add(record);
      }
      const readBack = store.get(WRAPPING_KEY_ID);
      readBack.onsuccess = () => report(readBack.result);
    };
  });
  if (!stored) throw new Error("Wrapping key was not stored");
  return stored;
}

async function createWrappingKey(): Promise<CryptoKey> {
  // Generated before the transaction: awaiting Web Crypto inside it would let
  // the transaction commit early.
  const candidate = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, [
    "encrypt",
    "decrypt",
  ]);
  const db = await openKeysDb();
  try {
    return await storeKeyOnce(db, candidate);
  } finally {
    db.close();
  }
}

let creating: Promise<CryptoKey> | undefined;

/** The stored wrapping key; with `create`, one is made first when there is none. */
export async function getWrappingKey(create: boolean): Promise<CryptoKey> {
  const db = await openKeysDb();
  let existing: CryptoKey | undefined;
  try {
    existing = await readStoredKey(db);
  } finally {
    db.close();
  }
  if (existing) return existing;
  if (!create) throw new Error("No wrapping key is stored");
  if (!creating) {
    creating = createWrappingKey().finally(() => {
      creating = undefined;
    });
  }
  return creating;
}
