// The guarded restore: everything in flight is written first, the current
// contents are copied aside, and a failed replacement is rolled back from
// that copy. Store writes stay closed after success until the page reloads.
import { lockTextOwing } from "../../crypto/accountLock";
import { backupsResealOwed } from "../../crypto/encryptedLock";
import {
  KEY_ACCOUNT_LOCK,
  KEY_ACCOUNT_PREMIGRATION,
  KEY_DEVICE_KEY,
  KEY_TINIFY_KEY,
} from "../../storage/storageKeys";
import { closeWrites, reopenWrites } from "../../storage/writeGate";
import {
  BackupError,
  backupErrorText,
  CAUSE_NO_SPACE,
  NO_ROOM_TO_RESTORE,
  SAFETY_COPY_FIRST,
} from "../errors";
import { explainedCause } from "../idb";
import { restoreNeedsAccountSecret } from "./accountCheck";
import { dropSafetyCopy, putSafetyCopy, readSafetyCopies, safetyCopyPayload } from "./safetyCopy";
import { checkSnapshot, type DataSnapshot } from "../snapshot/snapshot";
import { applySnapshot, openedSecret, takeSnapshot } from "../snapshot/takeSnapshot";
import {
  leftoverCopyWords,
  LEFTOVER_UNKNOWN,
  restoreFailureWords,
  safetyCopyFailedText,
  sameContents,
} from "./restoreWords";

async function clearSafetyCopy(): Promise<void> {
  try {
    await dropSafetyCopy();
  } catch {
    // A copy left behind is judged again when a restore dialog opens.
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
 * The snapshot with its two wrapped secrets as the texts they hold, so that a key wrapped again
 * (a new IV each time) compares equal to the same key in its old record.
 */
export async function comparableSnapshot(snapshot: DataSnapshot): Promise<DataSnapshot> {
  const localStorage = { ...snapshot.localStorage };
  for (const key of [KEY_DEVICE_KEY, KEY_TINIFY_KEY]) {
    const value = localStorage[key];
    if (value !== undefined) localStorage[key] = await openedSecret(key, value);
  }
  return { ...snapshot, localStorage };
}

/** What the page stores now, comparable with a copy; null when it cannot be read. */
async function storedContents(): Promise<DataSnapshot | null> {
  try {
    return await comparableSnapshot(await takeSnapshot("page-storage"));
  } catch {
    return null;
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
  } catch (failure) {
    throw new BackupError(safetyCopyFailedText(await explainedCause(failure)));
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

/**
 * After a failed replacement: puts the old contents back where storage no longer holds them,
 * then says what storage holds. When it is the old contents the copy goes and writes open
 * again; otherwise writes stay closed and the copy stays, for restoreSafetyCopy later.
 */
async function endFailedRestore(
  safety: DataSnapshot,
  premigration: string | null,
  failure: unknown,
): Promise<never> {
  const cause = await explainedCause(failure);
  const copy = await comparableSnapshot(safety);
  const holdsCopy = (stored: DataSnapshot | null) => stored !== null && sameContents(stored, copy);
  // A replacement that failed before it changed anything needs no rollback, and one on a full
  // disk would only fail again.
  let stored = await storedContents();
  if (!holdsCopy(stored)) {
    try {
      await applySnapshot(safety, localStorage, { rollback: true });
    } catch {
      // Judged by what storage holds below.
    }
    stored = await storedContents();
  }
  // No snapshot carries the account area's pre-migration copy, so it is put back from here.
  if (premigration !== null && localStorage.getItem(KEY_ACCOUNT_PREMIGRATION) === null) {
    putBackSetting(KEY_ACCOUNT_PREMIGRATION, premigration);
  }
  const words = restoreFailureWords(stored, copy, cause);
  if (!holdsCopy(stored)) throw new BackupError(words);
  await clearSafetyCopy();
  reopenWrites();
  throw new BackupError(words);
}

/** Resolves once everything is replaced; the caller then reloads the page. */
export async function restoreSnapshot(value: DataSnapshot): Promise<void> {
  const snapshot = owingAsThisInstall(checkSnapshot(value));
  await refuseWhileSafetyCopyLeft();
  let safety: DataSnapshot;
  let premigration: string | null;
  try {
    await closeWrites();
    premigration = localStorage.getItem(KEY_ACCOUNT_PREMIGRATION);
    safety = await takeSnapshot("page-storage");
    await putSafetyCopy(safety);
  } catch (failure) {
    reopenWrites();
    throw new BackupError(safetyCopyFailedText(await explainedCause(failure)));
  }
  try {
    await applySnapshot(snapshot);
  } catch (failure) {
    await endFailedRestore(safety, premigration, failure);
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

/**
 * Called at start where local storage holds no whole vault: a safety copy left then means a
 * restore was cut off while it replaced the records, and the copy holds the last whole
 * contents. Puts them back, pictures included, and drops the copy. One that would replace a
 * password-guarded account area is left for the restore dialog, which asks for the password.
 * True when the copy went back; a copy that cannot be read or written back stays.
 */
export async function putBackCutOffRestore(storage: Storage = localStorage): Promise<boolean> {
  try {
    const snapshot = await readSafetyCopySnapshot();
    if (snapshot === null || restoreNeedsAccountSecret(snapshot, storage)) return false;
    await applySnapshot(snapshot, storage);
  } catch {
    return false;
  }
  await clearSafetyCopy();
  return true;
}

/**
 * A copy left by a restore whose end nobody saw, judged against what the page stores now: null
 * when none is left, or when it holds the same contents (it is dropped then, without a word);
 * otherwise the words of what putting it back replaces.
 */
export async function judgeLeftoverCopy(): Promise<string | null> {
  let records: unknown[];
  try {
    records = await readSafetyCopies();
  } catch {
    return null;
  }
  if (records.length === 0) return null;
  let copy: DataSnapshot;
  try {
    copy = await comparableSnapshot(checkSnapshot(safetyCopyPayload(records[0])));
  } catch {
    return LEFTOVER_UNKNOWN;
  }
  const stored = await storedContents();
  if (stored === null) return LEFTOVER_UNKNOWN;
  const words = leftoverCopyWords(stored, copy);
  if (words === null) await clearSafetyCopy();
  return words;
}

/** Keeps today's records: the copy a restore left is dropped, and nothing else changes. */
export async function keepStoredOverLeftoverCopy(): Promise<void> {
  await dropSafetyCopy();
}

/**
 * The words of a failed step before a restore (reading the backup, counting what is stored): a
 * full disk says so rather than blaming the backup; a `BackupError` its own message; anything
 * else the dialog's `fallback`.
 */
export async function restoreStepFailureText(failure: unknown, fallback: string): Promise<string> {
  if (failure instanceof BackupError) return failure.message;
  return (await explainedCause(failure)) === CAUSE_NO_SPACE
    ? NO_ROOM_TO_RESTORE
    : backupErrorText(failure, fallback);
}
