// At start, before anything of this run reads or writes a stored record: the
// shell's mirror is the record of what was confirmed, and local storage's number
// says which mirror was on disk when local storage last heard of one. A mirror
// older than that number is a copy put back from before a confirmed write: it
// replaces nothing. Otherwise each record that differs is weighed on its own: the
// mirror's replaces local storage's only when it proves whole (the digest its save
// took, and a trial open where a key is at hand), and never when local storage's
// opened and the mirror's would not. The file's head settles the common starts
// alone (an older mirror; one whose every record is local storage's by its
// digest), so its records are read only where one may differ.
import type { QuilletMirrorHead } from "../bridge/desktop";
import { parseEnvelope } from "../crypto/envelope";
import {
  parseMirror,
  parseMirrorHead,
  recordDigest,
  type MirrorFile,
  type MirrorHead,
} from "./mirrorFile";
import { ACCOUNT_AREA_KEYS } from "../crypto/accountStores";
import { keepWhatOpens, lockSealsEveryCopy, proveRecord, type Proof } from "./recordProof";
import type { ReplacedRecords } from "./replacedRecords";
import { recordDigester, type RecordDigester } from "./recordDigests";
import { copiedRecordsOf, isCopiedKey } from "./snapshotKeys";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_DEVICE_KEY,
  KEY_MIRROR_SEQ,
  KEY_TOTP,
  KEY_VAULT,
} from "../storage/storageKeys";

export type ReconcileOutcome =
  /** No mirror kept here, or nothing to do. */
  | { action: "none"; mirrorFound: boolean }
  /**
   * Records of the mirror were written back. `lost`: the local vault or its key was missing or
   * damaged, not only behind. `content`: a record that holds the user's data was among them,
   * so the user is told.
   */
  | { action: "restored"; savedAt: number; lost: boolean; content: boolean }
  /** The mirror was missing, older, or held nothing better, and was written again. */
  | { action: "mirror-rewritten" }
  /** The mirror could not be read; local storage was left as it is. */
  | { action: "unread" };

/** What the start decided for the mirror as a whole. */
export type MirrorStanding =
  /** Nothing on disk, or bytes that are no mirror file. */
  | "absent"
  | "damaged"
  /** Its number is below local storage's: a copy from before a confirmed write. */
  | "older"
  /** At or above local storage's number: each record may replace local storage's. */
  | "candidate";

/** Pure: how the mirror stands against local storage's number. */
export function mirrorStanding(
  file: Pick<MirrorHead, "seq"> | null | undefined,
  localSeq: number,
): MirrorStanding {
  if (file === null) return "absent";
  if (file === undefined) return "damaged";
  return file.seq < localSeq ? "older" : "candidate";
}

export interface RecordFacts {
  /** The mirror's record (absent included) carries the digest its save took. */
  mirrorWhole: boolean;
  /** What opening tells of the mirror's record among the mirror's own records. */
  mirrorProof: Proof;
}

/** Pure: whether the mirror's record is fit to replace local storage's. */
export function mirrorRecordFit(facts: RecordFacts): boolean {
  return facts.mirrorWhole && facts.mirrorProof !== "fails";
}

// Records that hold the user's own data: a change to one of them is worth a word at start.
const CONTENT_KEYS: ReadonlySet<string> = new Set([
  KEY_VAULT,
  KEY_DEVICE_KEY,
  KEY_ACCOUNT_ITEMS,
  KEY_TOTP,
  KEY_ACCOUNT_LOCK,
]);

type Records = Record<string, string>;
type MaybeRecords = Record<string, string | undefined>;

function mirroredRecords(file: MirrorFile): Records {
  const records: Records = {};
  for (const [key, value] of Object.entries(file.records)) {
    if (isCopiedKey(key)) records[key] = value;
  }
  return records;
}

/** Keys whose value differs, or that one side holds and the other does not. */
export function differingKeys(local: Records, mirror: Records): string[] {
  const keys = new Set([...Object.keys(local), ...Object.keys(mirror)]);
  return [...keys].filter((key) => local[key] !== mirror[key]);
}

/** Whether the mirror's record is the one its save took: present with its digest, or absent without. */
async function carriesItsDigest(file: MirrorFile, key: string): Promise<boolean> {
  if (!file.digests) return true;
  const value = file.records[key];
  const digest = file.digests[key];
  if (value === undefined) return digest === undefined;
  return digest !== undefined && digest === (await recordDigest(value));
}

function envelopeParses(text: string | undefined): boolean {
  if (!text) return false;
  try {
    parseEnvelope(text);
    return true;
  } catch {
    return false;
  }
}

/** Sets or removes each key to the given value. */
function writeRecords(storage: Storage, records: MaybeRecords, keys: Iterable<string>): void {
  for (const key of keys) {
    const value = records[key];
    if (value === undefined) storage.removeItem(key);
    else storage.setItem(key, value);
  }
}

/** How the start reads the mirror file. */
export interface MirrorReads {
  /**
   * Its head and the digest of its records as the shell took them (null: no file). Absent, or
   * failing, where the shell cannot tell: the whole file is read.
   */
  head?(): Promise<QuilletMirrorHead | null>;
  /** The whole file's bytes; null when there is none. */
  whole(): Promise<Uint8Array | null>;
}

/**
 * Whether the file holds exactly local storage's records: its records are whole (the digest the
 * shell took of them is the one its save wrote) and each is local storage's by its digest.
 */
function holdsLocalRecords(
  head: MirrorHead,
  recordsDigest: string | null,
  localDigests: Records,
): boolean {
  const { digests } = head;
  if (!digests || head.recordsDigest === undefined || head.recordsDigest !== recordsDigest) {
    return false;
  }
  const mirrorKeys = Object.keys(digests).filter(isCopiedKey);
  if (mirrorKeys.length !== Object.keys(localDigests).length) return false;
  return mirrorKeys.every((key) => localDigests[key] === digests[key]);
}

/** What the shell split off the file; null when there is none. */
type MirrorHeadRead = { head: MirrorHead; recordsDigest: string | null } | null;

/** The head the shell split off the file, or undefined when the whole file is to be read. */
async function readHead(reads: MirrorReads): Promise<MirrorHeadRead | undefined> {
  if (!reads.head) return undefined;
  let reply: QuilletMirrorHead | null;
  try {
    reply = await reads.head();
  } catch {
    return undefined;
  }
  if (reply === null) return null;
  const head = reply.head === null ? undefined : parseMirrorHead(reply.head);
  return head ? { head, recordsDigest: reply.recordsDigest } : undefined;
}

export interface StartCheckSteps {
  /**
   * Writes local storage's records into the mirror; fails as the save does. `held`: records
   * damaged on both sides, whose mirror text the file keeps until local storage's changes.
   */
  rewrite(held: Records): Promise<void>;
  /** Keeps the mirror file aside under a name of its own before it is written again. */
  setAside?(): Promise<void>;
  /** Keeps the local records about to be replaced; a failure does not stop the write-back. */
  keep?(copy: ReplacedRecords): Promise<void>;
  /** Takes the records' digests; the saves after the check share it, so none is taken twice. */
  digestsOf?: RecordDigester;
}

interface Weighing {
  /** Keys whose mirror record replaces local storage's. */
  taken: string[];
  /** Keys damaged on both sides. */
  held: Records;
}

/** Weighs each differing record of a candidate mirror against local storage's. */
async function weigh(local: Records, file: MirrorFile): Promise<Weighing> {
  const mirror = mirroredRecords(file);
  const taken = new Set<string>();
  const held: Records = {};
  for (const key of differingKeys(local, mirror)) {
    const fit = mirrorRecordFit({
      mirrorWhole: await carriesItsDigest(file, key),
      mirrorProof: await proveRecord(key, mirror, local),
    });
    if (fit) {
      taken.add(key);
      continue;
    }
    const localWhole =
      local[key] !== undefined && (await proveRecord(key, local, mirror)) !== "fails";
    const mirrorText = mirror[key];
    if (!localWhole && mirrorText !== undefined) held[key] = mirrorText;
  }
  // Never a record that opened replaced by one that does not.
  const changes: MaybeRecords = {};
  for (const key of taken) changes[key] = mirror[key];
  const safe = await keepWhatOpens(local, changes);
  return { taken: [...safe], held };
}

/**
 * Brings local storage and the mirror to one state, reading the whole mirror file only where
 * its head does not settle it. The mirror's number becomes local storage's once they agree.
 */
export async function reconcileAtStart(
  storage: Storage,
  reads: MirrorReads,
  steps: StartCheckSteps,
): Promise<ReconcileOutcome> {
  // The shell reads while local storage's first read (its whole area at once) and the digests
  // of its records run: most starts need nothing more.
  const reading = readHead(reads);
  const local = copiedRecordsOf(storage);
  const localDigests = (steps.digestsOf ?? recordDigester())(local);
  localDigests.catch(() => {});
  const storedSeq = Number(storage.getItem(KEY_MIRROR_SEQ));
  const localSeq = Number.isSafeInteger(storedSeq) ? storedSeq : 0;
  const read = await reading;
  if (read === null) return replacesNothing(local, "absent", steps);
  if (read) {
    if (mirrorStanding(read.head, localSeq) === "older") {
      return replacesNothing(local, "older", steps);
    }
    if (holdsLocalRecords(read.head, read.recordsDigest, await localDigests)) {
      return agreed(storage, read.head.seq);
    }
  }
  let bytes: Uint8Array | null;
  try {
    bytes = await reads.whole();
  } catch {
    return { action: "unread" };
  }
  const file = bytes === null ? null : parseMirror(bytes);
  const standing = mirrorStanding(file, localSeq);
  if (!file || standing === "older") return replacesNothing(local, standing, steps);
  return weighFile(storage, local, file, steps);
}

/** Both hold the same records: the mirror's number becomes local storage's. */
function agreed(storage: Storage, seq: number): ReconcileOutcome {
  if (storage.getItem(KEY_MIRROR_SEQ) !== String(seq)) {
    storage.setItem(KEY_MIRROR_SEQ, String(seq));
  }
  return { action: "none", mirrorFound: true };
}

/** Writes the mirror from local storage; nothing where neither side holds a record. */
async function rewriteMirror(
  local: Records,
  standing: MirrorStanding,
  steps: StartCheckSteps,
  held: Records = {},
): Promise<ReconcileOutcome> {
  if (Object.keys(local).length === 0 && standing === "absent") {
    return { action: "none", mirrorFound: false };
  }
  // A failure here leaves the mirror behind; the next save writes it again.
  await steps.rewrite(held).catch(() => {});
  return { action: "mirror-rewritten" };
}

/**
 * A mirror that replaces nothing: none, bytes that are no mirror file, or an older copy. What
 * is there is kept aside for a look by hand, never overwritten.
 */
async function replacesNothing(
  local: Records,
  standing: MirrorStanding,
  steps: StartCheckSteps,
): Promise<ReconcileOutcome> {
  if (standing !== "absent") await steps.setAside?.().catch(() => {});
  return rewriteMirror(local, standing, steps);
}

/** A candidate mirror: each record that differs is weighed against local storage's. */
async function weighFile(
  storage: Storage,
  local: Records,
  file: MirrorFile,
  steps: StartCheckSteps,
): Promise<ReconcileOutcome> {
  const { taken, held } = await weigh(local, file);
  const mirror = mirroredRecords(file);
  const mirrorDiffers = differingKeys(local, mirror).length > taken.length;
  if (taken.length === 0) {
    return mirrorDiffers
      ? rewriteMirror(local, "candidate", steps, held)
      : agreed(storage, file.seq);
  }
  const replaced: ReplacedRecords = { replacedAt: Date.now(), records: {} };
  // Under a lock that seals every copy, the account records replaced stay out of the kept copy:
  // they may be sealed with the device key alone.
  const lockAfter = taken.includes(KEY_ACCOUNT_LOCK)
    ? mirror[KEY_ACCOUNT_LOCK]
    : local[KEY_ACCOUNT_LOCK];
  const sealed = lockSealsEveryCopy(lockAfter);
  for (const key of taken) {
    if (sealed && ACCOUNT_AREA_KEYS.includes(key)) continue;
    replaced.records[key] = local[key] ?? null;
  }
  // The mirror is what the window confirmed; a copy that cannot be kept (the disk that
  // dropped local storage's write may be full) must not keep the confirmed state away.
  if (Object.keys(replaced.records).length > 0) await steps.keep?.(replaced).catch(() => {});
  writeRecords(storage, mirror, taken);
  const localVaultLost =
    (taken.includes(KEY_VAULT) && !envelopeParses(local[KEY_VAULT])) ||
    (taken.includes(KEY_DEVICE_KEY) && !local[KEY_DEVICE_KEY]);
  const outcome: ReconcileOutcome = {
    action: "restored",
    savedAt: file.savedAt,
    lost: localVaultLost,
    content: taken.some((key) => CONTENT_KEYS.has(key)),
  };
  // What local storage kept over the mirror goes into the mirror, under a new number.
  if (mirrorDiffers) await steps.rewrite(held).catch(() => {});
  else storage.setItem(KEY_MIRROR_SEQ, String(file.seq));
  return outcome;
}
