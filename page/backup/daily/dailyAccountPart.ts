// Switching the account password on re-encrypts the account stores in the
// page, but the daily backups taken before still hold them under the device
// key, which every daily file carries. Right after the switch every daily
// backup, today's included, gets the account part stored now (the stores
// under the data key and the lock record) in place; its snippets, settings
// and pictures stay as they were, since a day's backup is taken only once.
// The lock record says the re-seal is owed from the switch on, so a run that
// was cut off is done again at the next start or unlock.
import { OLD_BACKUPS_LEFT_OPEN } from "../../accounts";
import { backupsResealOwed, markBackupsResealed } from "../../crypto/encryptedLock";
import { lockPhase, lockTextOwing } from "../../crypto/accountLock";
import { KEY_ACCOUNT_LOCK } from "../../storage/storageKeys";
import { forgetUnsealedCopies } from "../../vault/storageMirror";
import { ACCOUNT_AREA_KEYS } from "../../crypto/accountStores";
import { AUTO_BACKUP_FORMAT, DAILY_BACKUP_VERSIONS } from "./dailyFile";
import { dailyBackupSettled } from "./dailyRun";
import { pickBackupStore, type BackupStore } from "./dailyStores";
import { parseBackupPayload } from "./payload";
import type { DataSnapshot } from "../snapshot/snapshot";

/** Each account-area key's stored text, null when absent. */
export type AccountPart = Record<string, string | null>;

/** The part as a daily file holds it: the lock record owes no re-seal there. */
export function storedAccountPart(storage: Storage = globalThis.localStorage): AccountPart {
  const part: AccountPart = Object.fromEntries(
    ACCOUNT_AREA_KEYS.map((key) => [key, storage.getItem(key)]),
  );
  const lock = part[KEY_ACCOUNT_LOCK];
  if (lock) part[KEY_ACCOUNT_LOCK] = lockTextOwing(lock, false);
  return part;
}

/**
 * The daily file's text with its account part replaced, every other field as
 * it was; null when it holds that part already or is no daily backup at all.
 */
export function withAccountPart(text: string, part: AccountPart): string | null {
  try {
    parseBackupPayload(text, AUTO_BACKUP_FORMAT, DAILY_BACKUP_VERSIONS);
  } catch {
    return null;
  }
  const file = JSON.parse(text) as { payload: DataSnapshot };
  const settings = file.payload.localStorage;
  let changed = false;
  for (const [key, value] of Object.entries(part)) {
    if ((settings[key] ?? null) === value) continue;
    changed = true;
    if (value === null) delete settings[key];
    else settings[key] = value;
  }
  return changed ? JSON.stringify(file) : null;
}

/** Fails with `OLD_BACKUPS_LEFT_OPEN` when a backup could not be read or saved. */
export async function sealDailyBackupsAccountPart(
  store: BackupStore = pickBackupStore(),
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  // An attempt that began before the switch may still save the stores as they were.
  await dailyBackupSettled();
  const part = storedAccountPart(storage);
  let leftOpen = false;
  for (const entry of await store.list()) {
    try {
      const text = withAccountPart(await store.read(entry.name), part);
      if (text !== null) await store.save(entry.name, text);
    } catch {
      leftOpen = true;
    }
  }
  if (leftOpen) throw new Error(OLD_BACKUPS_LEFT_OPEN);
}

let resealing: Promise<void> | null = null;

/**
 * Re-seals the daily backups when the lock record owes it and its migration is
 * done, then clears the debt; fails with `OLD_BACKUPS_LEFT_OPEN` while a backup
 * stays open. One run at a time: a caller meanwhile shares the running one.
 */
export function resealOwedBackups(
  store?: BackupStore,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  if (!backupsResealOwed(storage) || lockPhase(storage) !== "ready") return Promise.resolve();
  resealing ??= (async () => {
    try {
      await sealDailyBackupsAccountPart(store ?? pickBackupStore(), storage);
      await forgetUnsealedCopies();
      await markBackupsResealed(storage);
    } finally {
      resealing = null;
    }
  })();
  return resealing;
}
