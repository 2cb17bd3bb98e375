// The shell's copy of the page's stored records. WebKit writes local storage to
// disk late, can drop a write it has no room for, and never reports a failure to
// the page, so a save counts only once the shell has this copy on disk. The first
// task of each run compares local storage with it (mirrorReconcile.ts): nothing
// of the run writes the mirror before local storage holds what it confirmed.
import { desktopBridge, type QuilletDesktop } from "../bridge/desktop";
import { encodeMirror } from "./mirrorFile";
import { copiedRecordsOf, reconcileAtStart, type ReconcileOutcome } from "./mirrorReconcile";
import { clearReplacedRecords, keepReplacedRecords, readReplacedRecords } from "./replacedRecords";
import { KEY_MIRROR_SEQ } from "./storageKeys";

/** The shell found the disk or the quota full; named so the pipeline's quota test catches it. */
class MirrorNoSpaceError extends Error {
  constructor(cause?: unknown) {
    super("The storage mirror could not be written: no space", { cause });
    this.name = "QuotaExceededError";
  }
}

/** Any other failure of the shell's write; the message is the shell's own text. */
export class MirrorWriteError extends Error {
  constructor(reply: string, cause?: unknown) {
    super(reply, { cause });
    this.name = "MirrorWriteError";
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
  return JSON.stringify(copiedRecordsOf(storage));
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
  /** The start's check, which every write of this run waits for; never fails. */
  checked(): Promise<ReconcileOutcome>;
}

interface MirrorShell {
  save(bytes: Uint8Array): Promise<void>;
  read(): Promise<Uint8Array | null>;
}

function openMirror(storage: Storage, shell: MirrorShell): StorageMirror {
  let lastSeq = 0;
  let confirmedRecords: string | undefined;
  let failed = false;

  const writeOnce = async () => {
    const seq = Math.max(localMirrorSeq(storage), lastSeq) + 1;
    const records = recordsText(storage);
    try {
      await shell.save(encodeMirror(seq, Date.now(), records));
    } catch (error) {
      failed = true;
      const reply = error instanceof Error ? error.message : String(error);
      throw reply === NO_SPACE_REPLY
        ? new MirrorNoSpaceError(error)
        : new MirrorWriteError(reply, error);
    }
    // The number counts only once the file that carries it is on disk.
    lastSeq = seq;
    failed = false;
    confirmedRecords = records;
    try {
      storage.setItem(KEY_MIRROR_SEQ, String(seq));
    } catch {
      // The number is informative only: the start compares the records themselves.
    }
  };

  const check = (async (): Promise<ReconcileOutcome> => {
    let bytes: Uint8Array | null;
    try {
      bytes = await shell.read();
    } catch {
      return { action: "unread" };
    }
    const outcome = await reconcileAtStart(storage, bytes, {
      rewrite: writeOnce,
      keep: keepReplacedRecords,
    });
    const agreed =
      outcome.action === "restored" || (outcome.action === "none" && outcome.mirrorFound);
    if (agreed) confirmedRecords = recordsText(storage);
    return outcome;
  })();

  let running: Promise<void> = check.then(ignore, ignore);
  let next: Promise<void> | undefined;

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
    checked: () => check,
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
    const desktop = bridge;
    mirror = openMirror(storage, {
      save: async (bytes) => {
        const save = desktop.mirrorSave;
        if (typeof save !== "function") throw new Error("The storage mirror is unavailable");
        await save(bytes);
      },
      read: async () => {
        const read = desktop.mirrorRead;
        if (typeof read !== "function") throw new Error("The storage mirror is unavailable");
        return read();
      },
    });
    mirrors.set(storage, mirror);
  }
  return mirror;
}

/** Runs (once per storage) the start's check against the shell's mirror; none in a browser. */
export function reconcileWithMirror(
  storage: Storage,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): Promise<ReconcileOutcome> {
  return (
    storageMirror(storage, bridge)?.checked() ??
    Promise.resolve({ action: "none", mirrorFound: false })
  );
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
  // The start's check goes first: a record set before it would be taken for a stale one.
  await mirror.checked();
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

/**
 * Puts the local records the start replaced with the mirror's back, into local storage and the
 * mirror, and drops the kept copy. False when no copy is kept; a refused mirror write throws and
 * keeps the copy.
 */
export async function putBackReplacedRecords(
  storage: Storage,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): Promise<boolean> {
  const copy = await readReplacedRecords();
  if (!copy) return false;
  await storageMirror(storage, bridge)?.checked();
  for (const [key, value] of Object.entries(copy.records)) {
    if (value === null) storage.removeItem(key);
    else storage.setItem(key, value);
  }
  await storageMirror(storage, bridge)?.commit();
  await clearReplacedRecords();
  return true;
}
