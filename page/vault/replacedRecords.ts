// The local records the start replaced with the mirror's, kept so that what the
// mirror overwrote can be put back by hand. One copy: each replacement takes the
// place of the last. It is offered only for what still differs from the stored
// records, never weakens what the account password protects, and forgets the
// account records once the password seals them.
import { ACCOUNT_AREA_KEYS } from "../crypto/accountStores";
import { keepWhatOpens, lockEncrypts } from "./recordProof";
import { copiedRecordsOf } from "./snapshotKeys";
import { KEY_ACCOUNT_LOCK, KEY_VAULT, KEY_DEVICE_KEY } from "../storage/storageKeys";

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

/** What a put-back would change: the copy's records that differ from the stored ones and are safe. */
export async function putBackOffer(
  copy: ReplacedRecords,
  storage: Storage,
): Promise<ReplacedRecords | undefined> {
  const stored = copiedRecordsOf(storage);
  // While the password encrypts the account area, nothing older takes its place.
  const sealed = lockEncrypts(storage.getItem(KEY_ACCOUNT_LOCK) ?? undefined);
  const changes: Record<string, string | undefined> = {};
  for (const [key, value] of Object.entries(copy.records)) {
    if (sealed && ACCOUNT_AREA_KEYS.includes(key)) continue;
    if ((stored[key] ?? null) !== value) changes[key] = value ?? undefined;
  }
  const safe = await keepWhatOpens(stored, changes);
  if (safe.size === 0) return undefined;
  const records: ReplacedRecords["records"] = {};
  for (const key of safe) records[key] = changes[key] ?? null;
  return { replacedAt: copy.replacedAt, records };
}

export type ReplacedKind = "phrases" | "accounts" | "settings";

/** The kinds of record an offer holds, in the order the screen names them. */
export function replacedKinds(offer: ReplacedRecords): ReplacedKind[] {
  const keys = Object.keys(offer.records);
  const kinds: ReplacedKind[] = [];
  if (keys.some((key) => key === KEY_VAULT || key === KEY_DEVICE_KEY)) kinds.push("phrases");
  if (keys.some((key) => ACCOUNT_AREA_KEYS.includes(key))) kinds.push("accounts");
  const other = (key: string) =>
    key !== KEY_VAULT && key !== KEY_DEVICE_KEY && !ACCOUNT_AREA_KEYS.includes(key);
  if (keys.some(other)) kinds.push("settings");
  return kinds;
}

/**
 * Drops the account records from the kept copy: once the password seals the account area, no
 * copy may hold them as the device key alone opens them.
 */
export async function forgetReplacedAccountRecords(): Promise<void> {
  const copy = await readReplacedRecords();
  if (!copy || !ACCOUNT_AREA_KEYS.some((key) => key in copy.records)) return;
  const records = { ...copy.records };
  for (const key of ACCOUNT_AREA_KEYS) delete records[key];
  if (Object.keys(records).length === 0) await clearReplacedRecords();
  else await keepReplacedRecords({ ...copy, records });
}
