// The local records the start replaced with the mirror's, kept so that what the
// mirror overwrote can be put back by hand. One copy: each replacement takes the
// place of the last.

const DB_NAME = "quillet-replaced-records";
const STORE = "copy";
const ID = "last";

export interface ReplacedRecords {
  /** When they were replaced, ms. */
  replacedAt: number;
  /** Each replaced key with its local value then; null where local storage had none. */
  records: Record<string, string | null>;
}

function request<T>(run: () => IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    const pending = run();
    pending.onsuccess = () => resolve(pending.result);
    pending.onerror = () => reject(pending.error ?? new Error("IndexedDB request failed"));
  });
}

async function withStore<T>(
  mode: IDBTransactionMode,
  work: (store: IDBObjectStore) => IDBRequest<T>,
): Promise<T> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const open = indexedDB.open(DB_NAME, 1);
    open.onupgradeneeded = () => open.result.createObjectStore(STORE);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error ?? new Error("IndexedDB open failed"));
  });
  try {
    const tx = db.transaction(STORE, mode);
    const done = new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onabort = tx.onerror = () => reject(tx.error ?? new Error("IndexedDB write failed"));
    });
    const result = await request(() => work(tx.objectStore(STORE)));
    await done;
    return result;
  } finally {
    db.close();
  }
}

export async function keepReplacedRecords(copy: ReplacedRecords): Promise<void> {
  await withStore("readwrite", (store) => store.put(copy, ID));
}

function isReplacedRecords(value: unknown): value is ReplacedRecords {
  if (typeof value !== "object" || value === null) return false;
  const copy = value as Partial<ReplacedRecords>;
  if (typeof copy.replacedAt !== "number" || typeof copy.records !== "object") return false;
  const records = copy.records;
  return (
    records !== null &&
    Object.values(records).every((entry) => entry === null || typeof entry === "string")
  );
}

/** The kept copy, or undefined when there is none or it cannot be read. */
export async function readReplacedRecords(): Promise<ReplacedRecords | undefined> {
  try {
    const found: unknown = await withStore("readonly", (store) => store.get(ID));
    return isReplacedRecords(found) ? found : undefined;
  } catch {
    return undefined;
  }
}

export async function clearReplacedRecords(): Promise<void> {
  await withStore("readwrite", (store) => store.delete(ID));
}
