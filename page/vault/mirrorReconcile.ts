// At start, before the vault opens and before anything of this run writes the
// mirror: the shell's mirror is the record of what was confirmed. WebKit can drop
// a write it has no room for, or lose a record, without a word, so a sequence
// number proves nothing about local storage: its records are compared with the
// mirror's one by one. When they differ and the mirror's vault opens with the
// mirror's own device key, every differing record comes back from the mirror;
// when the mirror does not open, local storage stays and the mirror is rewritten.
import { deviceKeyOfRecord } from "../crypto/deviceKey";
import { parseEnvelope } from "../crypto/envelope";
import { decryptVault } from "../crypto/vaultEnvelope";
import { parseMirror, type MirrorFile } from "./mirrorFile";
import type { ReplacedRecords } from "./replacedRecords";
import { copiedKeysOf, isCopiedKey } from "./snapshotKeys";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_DEVICE_KEY,
  KEY_MIRROR_SEQ,
  KEY_TOTP,
  KEY_VAULT,
} from "./storageKeys";

export type ReconcileOutcome =
  /** No mirror kept here, or nothing to do. */
  | { action: "none"; mirrorFound: boolean }
  /**
   * Local storage differed from the mirror: the mirror's records were written back. `lost`:
   * the local vault or its key was missing or damaged, not only behind. `content`: a record
   * that holds the user's data was among them, so the user is told.
   */
  | { action: "restored"; savedAt: number; lost: boolean; content: boolean }
  /** The mirror was missing or does not open, and local storage does: the mirror was rewritten. */
  | { action: "mirror-rewritten" }
  /** The mirror could not be read; local storage was left as it is. */
  | { action: "unread" };

/** What the start found, in the terms the decision needs. */
export interface StartFacts {
  /** `same`: every copied record equal on both sides. */
  mirror: "absent" | "damaged" | "same" | "differs";
  /** The mirror's vault decrypts with the mirror's device key; asked only when they differ. */
  mirrorOpens: boolean;
  /** The local vault decrypts with the local device key; asked only when the mirror does not. */
  localOpens: boolean;
}

/** Which way the two copies go; pure, so the table can be tested on its own. */
export function reconcileAction(facts: StartFacts): "restore" | "rewrite" | "none" {
  if (facts.mirror === "same") return "none";
  if (facts.mirror === "differs" && facts.mirrorOpens) return "restore";
  // Neither side is known good when local storage does not open either: both stay.
  return facts.localOpens ? "rewrite" : "none";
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

/** The copied records as stored now. */
export function copiedRecordsOf(storage: Storage): Records {
  const records: Records = {};
  for (const key of copiedKeysOf(storage)) {
    const value = storage.getItem(key);
    if (value !== null) records[key] = value;
  }
  return records;
}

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

/** Whether a vault record opens with a device-key record: a trial decrypt, not only a parse. */
export async function vaultOpens(
  vault: string | undefined,
  keyRecord: string | undefined,
): Promise<boolean> {
  if (!vault || !keyRecord) return false;
  try {
    await decryptVault(parseEnvelope(vault), await deviceKeyOfRecord(keyRecord));
    return true;
  } catch {
    return false;
  }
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

/** Makes local storage hold exactly the mirror's copied records and number. */
function writeBack(storage: Storage, records: Records, keys: string[], seq: number): void {
  for (const key of keys) {
    const value = records[key];
    if (value === undefined) storage.removeItem(key);
    else storage.setItem(key, value);
  }
  storage.setItem(KEY_MIRROR_SEQ, String(seq));
}

export interface StartCheckSteps {
  /** Writes local storage's records into the mirror; fails as the save does. */
  rewrite(): Promise<void>;
  /** Keeps the local records about to be replaced; a failure does not stop the write-back. */
  keep?(copy: ReplacedRecords): Promise<void>;
}

/**
 * Brings local storage and the mirror to one state. `bytes` is what the shell read: null when
 * it keeps no mirror file. The mirror's number becomes local storage's once they agree.
 */
export async function reconcileAtStart(
  storage: Storage,
  bytes: Uint8Array | null,
  steps: StartCheckSteps,
): Promise<ReconcileOutcome> {
  const file = bytes === null ? undefined : parseMirror(bytes);
  const local = copiedRecordsOf(storage);
  const mirror = file ? mirroredRecords(file) : undefined;
  const keys = mirror ? differingKeys(local, mirror) : [];
  const facts: StartFacts = {
    mirror: bytes === null ? "absent" : !mirror ? "damaged" : keys.length ? "differs" : "same",
    mirrorOpens: false,
    localOpens: false,
  };
  if (facts.mirror === "differs" && mirror) {
    facts.mirrorOpens = await vaultOpens(mirror[KEY_VAULT], mirror[KEY_DEVICE_KEY]);
  }
  if (facts.mirror !== "same" && !facts.mirrorOpens) {
    facts.localOpens = await vaultOpens(local[KEY_VAULT], local[KEY_DEVICE_KEY]);
  }
  const action = reconcileAction(facts);
  if (action === "restore" && file && mirror) {
    const replaced: ReplacedRecords = { replacedAt: Date.now(), records: {} };
    for (const key of keys) replaced.records[key] = local[key] ?? null;
    // The mirror is what the window confirmed; a copy that cannot be kept (the disk that
    // dropped local storage's write may be full) must not keep the confirmed state away.
    await steps.keep?.(replaced).catch(() => {});
    writeBack(storage, mirror, keys, file.seq);
    return {
      action: "restored",
      savedAt: file.savedAt,
      lost: !envelopeParses(local[KEY_VAULT]) || !local[KEY_DEVICE_KEY],
      content: keys.some((key) => CONTENT_KEYS.has(key)),
    };
  }
  if (action === "rewrite") {
    // A failure here leaves the mirror behind; the next save writes it again.
    await steps.rewrite().catch(() => {});
    return { action: "mirror-rewritten" };
  }
  if (facts.mirror === "same" && file && storage.getItem(KEY_MIRROR_SEQ) !== String(file.seq)) {
    storage.setItem(KEY_MIRROR_SEQ, String(file.seq));
  }
  return { action: "none", mirrorFound: file !== undefined };
}
