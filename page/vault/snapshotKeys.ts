// Which prefixed storage keys leave the page's storage in a copy (a snapshot,
// the storage mirror) and which a restore touches.
import {
  KEY_ACCOUNT_PREMIGRATION,
  KEY_AI_KEY_WEB,
  KEY_AUTO_BACKUP_LAST_ERROR,
  KEY_MIRROR_SEQ,
  KEY_WEB_BACKUPS,
  STORAGE_KEY_PREFIX,
} from "../storage/storageKeys";

/** Never leave this install: a snapshot holding one is refused, a restore leaves them. */
export const NEVER_EXPORTED_KEYS: ReadonlySet<string> = new Set([KEY_AI_KEY_WEB, KEY_WEB_BACKUPS]);

/**
 * Not taken into a snapshot, and not set by a restore when a snapshot holds one. The mirror's
 * sequence number describes this storage only: a restored one would pass an older state off as
 * the mirror's equal.
 */
export const NOT_COLLECTED_KEYS: ReadonlySet<string> = new Set([
  KEY_ACCOUNT_PREMIGRATION,
  KEY_AUTO_BACKUP_LAST_ERROR,
  KEY_MIRROR_SEQ,
]);

/** Survive a restore: the last daily-backup failure stays visible, the mirror's number counts on. */
export const KEPT_BY_RESTORE_KEYS: ReadonlySet<string> = new Set([
  KEY_AUTO_BACKUP_LAST_ERROR,
  KEY_MIRROR_SEQ,
]);

export function isPageKey(key: string): boolean {
  return key.startsWith(STORAGE_KEY_PREFIX);
}

/** Every prefixed key stored now, read before any of them changes. */
export function pageKeysOf(storage: Storage): string[] {
  const keys: string[] = [];
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (key !== null && isPageKey(key)) keys.push(key);
  }
  return keys;
}

/** Whether a copy of the storage (a daily snapshot, the mirror) carries this key. */
export function isCopiedKey(key: string): boolean {
  return isPageKey(key) && !NEVER_EXPORTED_KEYS.has(key) && !NOT_COLLECTED_KEYS.has(key);
}

/** The keys a copy of this storage carries: what a daily snapshot takes. */
export function copiedKeysOf(storage: Storage): string[] {
  return pageKeysOf(storage).filter(isCopiedKey);
}

/** The copied records as stored now. */
export function copiedRecordsOf(storage: Storage): Record<string, string> {
  const records: Record<string, string> = {};
  for (const key of copiedKeysOf(storage)) {
    const value = storage.getItem(key);
    if (value !== null) records[key] = value;
  }
  return records;
}
