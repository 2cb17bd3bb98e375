// At start, before the vault opens: local storage and the shell's mirror carry
// one write sequence number; the newer side wins, and a lost or damaged vault in
// local storage comes back from the mirror.
import type { QuilletDesktop } from "../bridge/desktop";
import { parseEnvelope } from "../crypto/envelope";
import { copiedKeysOf } from "./snapshotKeys";
import { KEY_MIRROR_SEQ, KEY_VAULT } from "./storageKeys";
import { localMirrorSeq, parseMirror, storageMirror, type MirrorFile } from "./storageMirror";

export type ReconcileOutcome =
  /** No mirror kept here, or nothing to do. */
  | { action: "none"; mirrorFound: boolean }
  /** Local storage was behind or damaged: the mirror's records were written back. */
  | { action: "restored"; savedAt: number }
  /** Local storage was newer (or the mirror missing or damaged): the mirror was rewritten. */
  | { action: "mirror-rewritten" }
  /** The mirror could not be read; local storage was left as it is. */
  | { action: "unread" };

function holdsVault(text: string | null | undefined): boolean {
  if (!text) return false;
  try {
    parseEnvelope(text);
    return true;
  } catch {
    return false;
  }
}

/** Which way the two copies go; pure, so the table can be tested on its own. */
export function reconcileAction(
  storage: Storage,
  mirror: MirrorFile | undefined,
): "restore" | "rewrite" | "none" {
  const localText = storage.getItem(KEY_VAULT);
  const localOk = holdsVault(localText);
  if (!mirror) return localText ? "rewrite" : "none";
  const mirrorOk = holdsVault(mirror.records[KEY_VAULT]);
  const localSeq = localMirrorSeq(storage);
  if (mirrorOk && (!localText || !localOk || localSeq < mirror.seq)) return "restore";
  if (localText && (localSeq > mirror.seq || (localOk && !mirrorOk))) return "rewrite";
  return "none";
}

/** Makes local storage hold exactly the mirror's copied records and number. */
function writeBack(storage: Storage, mirror: MirrorFile): void {
  for (const key of copiedKeysOf(storage)) {
    if (!Object.hasOwn(mirror.records, key)) storage.removeItem(key);
  }
  for (const [key, value] of Object.entries(mirror.records)) storage.setItem(key, value);
  storage.setItem(KEY_MIRROR_SEQ, String(mirror.seq));
}

export async function reconcileWithMirror(
  storage: Storage,
  bridge: QuilletDesktop | undefined,
): Promise<ReconcileOutcome> {
  const read = bridge?.mirrorRead;
  if (typeof read !== "function") return { action: "none", mirrorFound: false };
  let bytes: Uint8Array | null;
  try {
    bytes = await read();
  } catch {
    return { action: "unread" };
  }
  const mirror = bytes === null ? undefined : parseMirror(bytes);
  const action = reconcileAction(storage, mirror);
  if (action === "restore" && mirror) {
    writeBack(storage, mirror);
    return { action: "restored", savedAt: mirror.savedAt };
  }
  if (action === "rewrite") {
    // A failure here leaves the mirror behind; the next save writes it again.
    await storageMirror(storage, bridge)
      ?.commit()
      .catch(() => {});
    return { action: "mirror-rewritten" };
  }
  return { action: "none", mirrorFound: mirror !== undefined };
}
