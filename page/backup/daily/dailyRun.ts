// One daily backup attempt: at most one file a local day, a failure noted
// for the settings, and picture files no kept day refers to pruned.
import { KEY_AUTO_BACKUP_ENABLED, KEY_AUTO_BACKUP_LAST_ERROR } from "../../storage/storageKeys";
import { registerFlusher, writesClosed } from "../../storage/writeGate";
import {
  AUTO_BACKUP_FORMAT,
  DAILY_BACKUP_VERSIONS,
  collectImageRefs,
  dailyBackupName,
  dailyBackupText,
} from "./dailyFile";
import { AttemptStopped, takeDailySnapshot } from "./dailySnapshot";
import type { BackupStore } from "./dailyStores";
import { parseBackupPayload } from "./payload";
import { isSpaceFailure } from "../../vault/saveMessages";

export type DailyBackupResult = "saved" | "failed" | "skipped";
export type AutoBackupFailure = "space" | "other";

export interface AutoBackupError {
  at: number;
  reason: AutoBackupFailure;
}

/** `space` when the error reads as a full disk or storage quota, else `other`. */
export function backupFailureReason(error: unknown): AutoBackupFailure {
  return isSpaceFailure(error) ? "space" : "other";
}

export function autoBackupEnabled(storage: Storage = globalThis.localStorage): boolean {
  return storage.getItem(KEY_AUTO_BACKUP_ENABLED) !== "off";
}

/** The stored failure, when its time is a number. */
export function readAutoBackupError(
  storage: Storage = globalThis.localStorage,
): AutoBackupError | null {
  try {
    const value: unknown = JSON.parse(storage.getItem(KEY_AUTO_BACKUP_LAST_ERROR) ?? "null");
    if (typeof value !== "object" || value === null) return null;
    const { at, reason } = value as Record<string, unknown>;
    if (typeof at !== "number") return null;
    return { at, reason: reason === "space" ? "space" : "other" };
  } catch {
    return null;
  }
}

function noteFailure(storage: Storage, at: number, error: unknown): void {
  try {
    const note: AutoBackupError = { at, reason: backupFailureReason(error) };
    storage.setItem(KEY_AUTO_BACKUP_LAST_ERROR, JSON.stringify(note));
  } catch {
    // The note is only for the settings rows; the next attempt tries again.
  }
}

/** A daily file this attempt has just saved, with the picture files its payload refers to. */
export interface SavedDailyFile {
  name: string;
  imageNames: Iterable<string>;
}

/**
 * Keeps exactly the picture files that a listed daily backup refers to. The
 * file `saved` names is not read back: its references are known already.
 */
export async function pruneBackupImages(store: BackupStore, saved?: SavedDailyFile): Promise<void> {
  if (!store.images) return;
  const keep = new Set<string>();
  // Any read or parse failure throws before the prune: nothing is deleted on partial knowledge.
  for (const entry of await store.list()) {
    if (entry.name === saved?.name) {
      for (const name of saved.imageNames) keep.add(name);
      continue;
    }
    const text = await store.read(entry.name);
    const snapshot = parseBackupPayload(text, AUTO_BACKUP_FORMAT, DAILY_BACKUP_VERSIONS);
    for (const ref of collectImageRefs(snapshot.indexedDB)) keep.add(ref.$ref);
  }
  await store.images.prune([...keep]);
}

async function attempt(
  store: BackupStore,
  now: number,
  storage: Storage,
  shouldStop: () => boolean,
): Promise<DailyBackupResult> {
  const name = dailyBackupName(now);
  let imageFiles: Map<string, number>;
  try {
    if ((await store.list()).some((entry) => entry.name === name)) return "skipped";
    const taken = await takeDailySnapshot({ images: store.images, shouldStop, storage });
    imageFiles = taken.imageFiles;
    let imageBytes: number | null = null;
    if (imageFiles.size > 0) imageBytes = [...imageFiles.values()].reduce((a, b) => a + b, 0);
    const text = await dailyBackupText(taken.snapshot, now, imageBytes);
    if (shouldStop()) return "skipped";
    await store.save(name, text);
  } catch (error) {
    if (error instanceof AttemptStopped) return "skipped";
    noteFailure(storage, now, error);
    return "failed";
  }
  storage.removeItem(KEY_AUTO_BACKUP_LAST_ERROR);
  try {
    await pruneBackupImages(store, { name, imageNames: imageFiles.keys() });
  } catch {
    // Unreferenced picture files only take space until the next prune.
  }
  return "saved";
}

let latestAttempt: Promise<DailyBackupResult> = Promise.resolve("skipped");

/** Settles once the attempt running now, if any, has ended. */
export async function dailyBackupSettled(): Promise<void> {
  await latestAttempt.then(
    () => undefined,
    () => undefined,
  );
}

/**
 * Runs one attempt. A restore that begins meanwhile stops it (through its
 * flush) and waits for it to end, so no half-replaced state is saved.
 */
export async function runDailyBackup(
  store: BackupStore,
  on: boolean,
  now: () => number = Date.now,
  storage: Storage = globalThis.localStorage,
): Promise<DailyBackupResult> {
  if (!on || writesClosed()) return "skipped";
  let stopRequested = false;
  const shouldStop = () => stopRequested || writesClosed();
  const running = attempt(store, now(), storage, shouldStop);
  latestAttempt = running;
  const unregister = registerFlusher(() => {
    stopRequested = true;
    return running;
  });
  try {
    return await running;
  } finally {
    unregister();
  }
}
