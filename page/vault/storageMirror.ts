// The shell's copy of the page's stored records. WebKit writes local storage to
// disk late and never reports a failure to the page, so a save counts only once
// the shell has this copy on disk; at start the copy brings back what local
// storage lost.
import { desktopBridge, type QuilletDesktop } from "../bridge/desktop";
import { copiedKeysOf } from "./snapshotKeys";
import { KEY_MIRROR_SEQ } from "./storageKeys";

const MIRROR_FORMAT = "quillet-storage-mirror";

/** The mirror file: every copied record as stored, under one write sequence number. */
export interface MirrorFile {
  format: typeof MIRROR_FORMAT;
  version: 1;
  seq: number;
  /** When the page wrote it, ms. */
  savedAt: number;
  records: Record<string, string>;
}

/** The shell found the disk or the quota full; named so the pipeline's quota test catches it. */
class MirrorNoSpaceError extends Error {
  constructor(cause?: unknown) {
    super("The storage mirror could not be written: no space", { cause });
    this.name = "QuotaExceededError";
  }
}

const NO_SPACE_REPLY = "no-space";

/** The sequence number local storage carries; 0 when there is none. */
export function localMirrorSeq(storage: Storage): number {
  const value = Number(storage.getItem(KEY_MIRROR_SEQ));
  return Number.isSafeInteger(value) && value > 0 ? value : 0;
}

/** The copied records as stored now, as the JSON text the file carries. */
function recordsText(storage: Storage): string {
  const records: Record<string, string> = {};
  for (const key of copiedKeysOf(storage)) {
    const value = storage.getItem(key);
    if (value !== null) records[key] = value;
  }
  return JSON.stringify(records);
}

/** The file's bytes; the records' text goes in as it is, so it is encoded once. */
export function encodeMirror(seq: number, savedAt: number, records: string): Uint8Array {
  const head = JSON.stringify({ format: MIRROR_FORMAT, version: 1, seq, savedAt });
  return new TextEncoder().encode(`${head.slice(0, -1)},"records":${records}}`);
}

/** The file, or undefined when the bytes are not a whole mirror file. */
export function parseMirror(bytes: Uint8Array): MirrorFile | undefined {
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch {
    return undefined;
  }
  if (typeof value !== "object" || value === null) return undefined;
  const file = value as Partial<MirrorFile>;
  if (file.format !== MIRROR_FORMAT || file.version !== 1) return undefined;
  if (!Number.isSafeInteger(file.seq) || (file.seq ?? 0) < 1) return undefined;
  if (typeof file.savedAt !== "number" || !Number.isFinite(file.savedAt)) return undefined;
  const records = file.records;
  if (typeof records !== "object" || records === null || Array.isArray(records)) return undefined;
  if (!Object.values(records).every((entry) => typeof entry === "string")) return undefined;
  return file as MirrorFile;
}

function ignore(): void {}

export interface StorageMirror {
  /**
   * Writes every copied record as stored now under the next sequence number; settles once the
   * shell has it on disk. Callers arriving while a write runs share the one after it.
   */
  commit(): Promise<void>;
  /** Commits when the records changed since the last confirmed write; never fails. */
  flush(): Promise<void>;
  /** Whether the last write failed and nothing confirmed since. */
  owed(): boolean;
}

function openMirror(storage: Storage, save: (bytes: Uint8Array) => Promise<void>): StorageMirror {
  let running: Promise<void> = Promise.resolve();
  let next: Promise<void> | undefined;
  let lastSeq = 0;
  let confirmedRecords: string | undefined;
  let failed = false;

  const writeOnce = async () => {
    const seq = Math.max(localMirrorSeq(storage), lastSeq) + 1;
    lastSeq = seq;
    // Local storage carries the number first, so an older copy there reads as older.
    storage.setItem(KEY_MIRROR_SEQ, String(seq));
    const records = recordsText(storage);
    try {
      await save(encodeMirror(seq, Date.now(), records));
    } catch (error) {
      failed = true;
      const reply = error instanceof Error ? error.message : String(error);
      throw reply === NO_SPACE_REPLY ? new MirrorNoSpaceError(error) : error;
    }
    failed = false;
    confirmedRecords = records;
  };

  const commit = () => {
    if (next) return next;
    const own = running.then(() => {
      if (next === own) next = undefined;
      return writeOnce();
    });
    next = own;
    running = own.then(ignore, ignore);
    return own;
  };

  return {
    commit,
    flush: async () => {
      await running;
      if (!failed && confirmedRecords === recordsText(storage)) return;
      await commit().catch(ignore);
    },
    owed: () => failed,
  };
}

const mirrors = new WeakMap<Storage, StorageMirror>();

/** The mirror of this storage, or undefined where the shell keeps none (a plain browser). */
export function storageMirror(
  storage: Storage,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): StorageMirror | undefined {
  if (typeof bridge?.mirrorSave !== "function") return undefined;
  let mirror = mirrors.get(storage);
  if (!mirror) {
    const shell = bridge;
    mirror = openMirror(storage, async (bytes) => {
      const save = shell.mirrorSave;
      if (typeof save !== "function") throw new Error("The storage mirror is unavailable");
      await save(bytes);
    });
    mirrors.set(storage, mirror);
  }
  return mirror;
}

/**
 * Sets one record (null removes it) and confirms it through the mirror. When the mirror fails
 * the record goes back to what it was, so local storage never holds a change the user was told
 * failed, and the failure is thrown.
 */
export async function setItemMirrored(
  storage: Storage,
  key: string,
  value: string | null,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): Promise<void> {
  const put = (text: string | null) => {
    if (text === null) storage.removeItem(key);
    else storage.setItem(key, text);
  };
  const mirror = storageMirror(storage, bridge);
  if (!mirror) {
    put(value);
    return;
  }
  const previous = storage.getItem(key);
  put(value);
  try {
    await mirror.commit();
  } catch (error) {
    try {
      put(previous);
    } catch {
      // The failure below is what the caller reports.
    }
    throw error;
  }
}

/** Brings the mirror up to date after a write no one waits on; a failure waits for the next save. */
export function flushMirror(
  storage: Storage,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): void {
  void storageMirror(storage, bridge)?.flush();
}
