// The payload every backup kind of the page carries: the prefixed local
// storage and the two picture databases.
import { isFileIterationCount } from "../../crypto/params";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_SITE_ICONS,
  KEY_TOTP,
  KEY_VAULT,
} from "../../storage/storageKeys";
import { BackupError, WRONG_SNAPSHOT } from "../errors";
import { isPageKey, NEVER_EXPORTED_KEYS } from "./keySets";

export const IMAGES_DB = "quillet-images";
export const THUMBS_DB = "quillet-image-thumbs";
export const PICTURE_DATABASES = [IMAGES_DB, THUMBS_DB] as const;
export type PictureDatabase = (typeof PICTURE_DATABASES)[number];

/** Stores each picture database is created with. */
export const STANDARD_STORES: Record<PictureDatabase, readonly string[]> = {
  [IMAGES_DB]: ["meta", "blobs"],
  [THUMBS_DB]: ["thumbs"],
};

/** Ids in `meta` that are not pictures. */
const RESERVED_META_IDS: ReadonlySet<unknown> = new Set(["settings", "folders"]);

/** Records of one database by store name, byte values encoded. */
export type DatabaseRecords = Record<string, unknown[]>;

export interface DataSnapshot {
  localStorage: Record<string, string>;
  indexedDB: Partial<Record<PictureDatabase, DatabaseRecords>>;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isPictureDatabase(name: string): name is PictureDatabase {
  return (PICTURE_DATABASES as readonly string[]).includes(name);
}

/** Keys whose stored records carry PBKDF2 counts: the envelopes and the lock's wraps or hash. */
const COUNTED_KEYS: ReadonlySet<string> = new Set([
  KEY_VAULT,
  KEY_ACCOUNT_ITEMS,
  KEY_TOTP,
  KEY_SITE_ICONS,
  KEY_ACCOUNT_LOCK,
]);

/**
 * Whether every PBKDF2 count the stored text asks for is one a reader accepts: a restored
 * record with a huge count would keep every start or unlock deriving without end.
 */
function hasReadableCounts(text: string): boolean {
  let record: unknown;
  try {
    record = JSON.parse(text);
  } catch {
    return true;
  }
  if (!isObject(record)) return true;
  const counted = [record, record.wrapPw, record.wrapRecovery].filter(isObject);
  return counted.every(
    (part) => part.iterations === undefined || isFileIterationCount(part.iterations),
  );
}

/** The value as a snapshot, or "文件内容不对" for any other shape. */
export function checkSnapshot(value: unknown): DataSnapshot {
  const wrong = () => new BackupError(WRONG_SNAPSHOT);
  if (!isObject(value) || !isObject(value.localStorage) || !isObject(value.indexedDB)) {
    throw wrong();
  }
  for (const [key, text] of Object.entries(value.localStorage)) {
    if (!isPageKey(key) || NEVER_EXPORTED_KEYS.has(key) || typeof text !== "string") {
      throw wrong();
    }
    if (COUNTED_KEYS.has(key) && !hasReadableCounts(text)) throw wrong();
  }
  for (const [name, stores] of Object.entries(value.indexedDB)) {
    if (!isPictureDatabase(name) || !isObject(stores)) throw wrong();
    if (!Object.values(stores).every(Array.isArray)) throw wrong();
  }
  return value as unknown as DataSnapshot;
}

function idOf(record: unknown): unknown {
  return isObject(record) ? record.id : undefined;
}

export function isPictureRecordId(id: unknown): boolean {
  return !RESERVED_META_IDS.has(id);
}

/** Number of settings keys and of records over all stores. */
export function snapshotCounts(snapshot: DataSnapshot): { settings: number; records: number } {
  let records = 0;
  for (const stores of Object.values(snapshot.indexedDB)) {
    for (const list of Object.values(stores ?? {})) records += list.length;
  }
  return { settings: Object.keys(snapshot.localStorage).length, records };
}

/** Pictures in the snapshot's `meta` store, the reserved records not counted. */
export function snapshotImageCount(snapshot: DataSnapshot): number {
  const meta = snapshot.indexedDB[IMAGES_DB]?.meta ?? [];
  return meta.filter((record) => isPictureRecordId(idOf(record))).length;
}
