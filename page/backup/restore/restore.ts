// The guarded restore: everything in flight is written first, the current
// contents are copied aside, and a failed replacement is rolled back from
// that copy. Store writes stay closed after success until the page reloads.
import { lockTextOwing } from "../../crypto/accountLock";
import { backupsResealOwed } from "../../crypto/encryptedLock";
import { KEY_ACCOUNT_LOCK, KEY_ACCOUNT_PREMIGRATION } from "../../vault/storageKeys";
import { closeWrites, reopenWrites } from "../../vault/writeGate";
import {
  BackupError,
  RESTORE_BROKEN,
  RESTORE_ROLLED_BACK,
  SAFETY_COPY_FAILED,
  SAFETY_COPY_FIRST,
} from "../errors";
import { putSafetyCopy, readSafetyCopies, safetyCopyPayload } from "./safetyCopy";
import { checkSnapshot, type DataSnapshot } from "../snapshot/snapshot";
import { applySnapshot, takeSnapshot } from "../snapshot/takeSnapshot";

async function clearSafetyCopy(): Promise<void> {
  try {
    await putSafetyCopy();
  } catch {
    // A copy left behind is offered again later; the restore itself is done.
  }
}

function putBackSetting(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // The rest of the old content is back; this copy is only a spare.
  }
}

/**
 * A copy left behind holds the contents from before a restore that could not roll back, and
 * nothing else does: a new restore would overwrite it with the half-replaced state. Checked
 * before writes are closed, so that a refusal changes nothing (writes stay as they are).
 */
async function refuseWhileSafetyCopyLeft(): Promise<void> {
  let left: boolean;
  try {
    left = (await readSafetyCopies()).length > 0;
  } catch {
    throw new BackupError(SAFETY_COPY_FAILED);
  }
  if (left) throw new BackupError(SAFETY_COPY_FIRST);
}

/**
 * The snapshot with its lock record owing the re-seal exactly when this install owes it. The
 * debt is about the daily files kept here: one carried in by a backup would rewrite every day's
 * account part with the older one it restores; one this install owes must outlive the restore.
 */
function owingAsThisInstall(snapshot: DataSnapshot): DataSnapshot {
  const lock = snapshot.localStorage[KEY_ACCOUNT_LOCK];
  if (lock === undefined) return snapshot;
  const owing = lockTextOwing(lock, backupsResealOwed());
  if (owing === lock) return snapshot;
  return { ...snapshot, localStorage: { ...snapshot.localStorage, [KEY_ACCOUNT_LOCK]: owing } };
}

/** Resolves once everything is replaced; the caller then reloads the page. */
export async function restoreSnapshot(value: DataSnapshot): Promise<void> {
  const snapshot = owingAsThisInstall(checkSnapshot(value));
  await refuseWhileSafetyCopyLeft();
  let safety: DataSnapshot;
  // No snapshot carries the account area's pre-migration copy, so a rollback
  // puts it back from here.
  let premigration: string | null;
  try {
    await closeWrites();
    premigration = localStorage.getItem(KEY_ACCOUNT_PREMIGRATION);
    safety = await takeSnapshot("page-storage");
    await putSafetyCopy(safety);
  } catch {
    reopenWrites();
    throw new BackupError(SAFETY_COPY_FAILED);
  }
  try {
    await applySnapshot(snapshot);
  } catch {
    try {
      await applySnapshot(safety, localStorage, { rollback: true });
    } catch {
      // Writes stay closed and the copy stays, for restoreSafetyCopy later.
      throw new BackupError(RESTORE_BROKEN);
    }
    if (premigration !== null) putBackSetting(KEY_ACCOUNT_PREMIGRATION, premigration);
    await clearSafetyCopy();
    reopenWrites();
    throw new BackupError(RESTORE_ROLLED_BACK);
  }
  await clearSafetyCopy();
}

/** The contents a safety copy left by an interrupted restore holds; null when there is none. */
export async function readSafetyCopySnapshot(): Promise<DataSnapshot | null> {
  const records = await readSafetyCopies();
  return records.length === 0 ? null : checkSnapshot(safetyCopyPayload(records[0]));
}

/**
 * Re-applies a safety copy left by an interrupted restore. False when there
 * is none (nothing closed). Otherwise writes are closed first, so that no
 * pending write lands beside the restored device key, and stay closed until
 * the reload, also after a failure (the copy then stays).
 */
export async function restoreSafetyCopy(): Promise<boolean> {
  const snapshot = await readSafetyCopySnapshot();
  if (snapshot === null) return false;
  await closeWrites();
  await applySnapshot(snapshot);
  await clearSafetyCopy();
  return true;
}
