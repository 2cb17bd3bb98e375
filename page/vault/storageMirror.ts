// The shell's copy of the page's stored records. WebKit writes local storage to
// disk late, can drop a write it has no room for, and never reports a failure to
// the page, so a save counts only once the shell has this copy on disk. The first
// task of each run compares local storage with it (mirrorReconcile.ts): nothing
// of the run writes the mirror before local storage holds what it confirmed.
import { desktopBridge, type QuilletDesktop, type QuilletMirrorHead } from "../bridge/desktop";
import { encodeMirrorFile } from "./mirrorFile";
import { reconcileAtStart, type ReconcileOutcome } from "./mirrorReconcile";
import { recordDigester } from "./recordDigests";
import { copiedRecordsOf } from "./snapshotKeys";
import {
  forgetReplacedAccountRecords,
  keepReplacedRecords,
  putBackOffer,
  readReplacedRecords,
  type ReplacedRecords,
} from "./replacedRecords";
import { registerMirrorSink, type MirrorSink } from "../storage/mirroredWrite";
import { KEY_MIRROR_SEQ } from "../storage/storageKeys";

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

/** The span of the start's check, read off a running window by the durable-save bench. */
const MIRROR_CHECK_MARK = "quillet:mirror-check";

/** The sequence number local storage carries; 0 when there is none. */
export function localMirrorSeq(storage: Storage): number {
  const value = Number(storage.getItem(KEY_MIRROR_SEQ));
  return Number.isSafeInteger(value) && value > 0 ? value : 0;
}

function ignore(): void {}

export interface StorageMirror extends MirrorSink {
  /** Commits when the records changed since the last confirmed write; never fails. */
  flush(): Promise<void>;
  /** Whether the last write failed and nothing confirmed since. */
  owed(): boolean;
  /** The start's check, with what it found. */
  checked(): Promise<ReconcileOutcome>;
}

interface MirrorShell {
  save(bytes: Uint8Array): Promise<void>;
  read(): Promise<Uint8Array | null>;
  /** Absent where the shell cannot split the file's head off. */
  readHead?: () => Promise<QuilletMirrorHead | null>;
  setAside(): Promise<void>;
}

type Records = Record<string, string>;

function sameRecords(a: Records, b: Records): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

function openMirror(storage: Storage, shell: MirrorShell): StorageMirror {
  let lastSeq = 0;
  let confirmedRecords: Records | undefined;
  // What the run began with once the check settled: the roll-back's target for a record no
  // write of this run has confirmed yet, never a value that a failed write left behind.
  let startRecords: Records | undefined;
  let failed = false;
  // Records damaged on both sides at start: the file keeps its own text for them until local
  // storage's changes, so a save never puts one damaged copy over the other.
  const held = new Map<string, { local: string | undefined; mirror: string }>();
  // Shared with the start's check, so the first save hashes only what changed since.
  const digestsOf = recordDigester();

  const recordsNow = (): Records => {
    const records = copiedRecordsOf(storage);
    for (const [key, kept] of held) {
      if (records[key] === kept.local) records[key] = kept.mirror;
      else held.delete(key);
    }
    return records;
  };

  const writeOnce = async () => {
    const seq = Math.max(localMirrorSeq(storage), lastSeq) + 1;
    const records = recordsNow();
    const text = JSON.stringify(records);
    try {
      await shell.save(await encodeMirrorFile(seq, Date.now(), text, digestsOf(records)));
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
      // A number that did not stick is lower than the file's, which the start reads as it is.
    }
  };

  const check = (async (): Promise<ReconcileOutcome> => {
    performance.mark(MIRROR_CHECK_MARK);
    const reads = { head: shell.readHead, whole: shell.read };
    const outcome = await reconcileAtStart(storage, reads, {
      rewrite: async (damaged) => {
        const local = copiedRecordsOf(storage);
        for (const [key, mirror] of Object.entries(damaged)) {
          held.set(key, { local: local[key], mirror });
        }
        await writeOnce();
      },
      setAside: shell.setAside,
      keep: keepReplacedRecords,
      digestsOf,
    });
    const agreed =
      outcome.action === "restored" || (outcome.action === "none" && outcome.mirrorFound);
    if (agreed && confirmedRecords === undefined) {
      confirmedRecords = recordsNow();
    }
    return outcome;
  })().finally(() => {
    startRecords = recordsNow();
    performance.clearMeasures(MIRROR_CHECK_MARK);
    performance.measure(MIRROR_CHECK_MARK, MIRROR_CHECK_MARK);
    performance.clearMarks(MIRROR_CHECK_MARK);
  });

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
      if (!failed && confirmedRecords && sameRecords(confirmedRecords, recordsNow())) return;
      await commit().catch(ignore);
    },
    owed: () => failed,
    checked: () => check,
    confirmed: (key) => {
      const known = confirmedRecords ?? startRecords;
      return known === undefined ? undefined : (known[key] ?? null);
    },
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
      readHead: typeof desktop.mirrorReadHead === "function" ? desktop.mirrorReadHead : undefined,
      setAside: async () => {
        await desktop.mirrorSetAside?.();
      },
    });
    mirrors.set(storage, mirror);
  }
  return mirror;
}

/** Hands this mirror to the mirrored writes of every store; the page calls it at start. */
export function registerStorageMirror(): void {
  registerMirrorSink(storageMirror);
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

/** Brings the mirror up to date after a write no one waits on; a failure waits for the next save. */
export function flushMirror(
  storage: Storage,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): void {
  void storageMirror(storage, bridge)?.flush();
}

/**
 * Puts the local records the start replaced with the mirror's back, into local storage and the
 * mirror, and keeps what they replace as the new copy, so the put-back can be undone. Only what
 * differs and what leaves as much that opens goes back (see `putBackOffer`). False when there is
 * nothing to put back; a refused mirror write throws and changes nothing.
 */
export async function putBackReplacedRecords(
  storage: Storage,
  bridge: QuilletDesktop | undefined = desktopBridge(),
): Promise<boolean> {
  const mirror = storageMirror(storage, bridge);
  await mirror?.checked();
  const copy = await readReplacedRecords();
  const offer = copy && (await putBackOffer(copy, storage));
  if (!offer) return false;
  const undo: ReplacedRecords = { replacedAt: Date.now(), records: {} };
  for (const key of Object.keys(offer.records)) undo.records[key] = storage.getItem(key);
  const apply = (records: ReplacedRecords["records"]) => {
    for (const [key, value] of Object.entries(records)) {
      if (value === null) storage.removeItem(key);
      else storage.setItem(key, value);
    }
  };
  apply(offer.records);
  try {
    await mirror?.commit();
  } catch (error) {
    apply(undo.records);
    throw error;
  }
  // A copy that cannot be kept leaves the old one, which now differs from nothing and is not offered.
  await keepReplacedRecords(undo).catch(() => {});
  return true;
}

/**
 * Once the password seals the account area, the copies this page keeps besides the daily files
 * (the records a start replaced, the mirror files kept aside) must not hold the account records
 * as the device key alone opens them. Fails while one of them could not be cleared.
 */
export async function forgetUnsealedCopies(
  bridge: QuilletDesktop | undefined = desktopBridge(),
): Promise<void> {
  await forgetReplacedAccountRecords();
  await bridge?.mirrorDropAside?.();
}
