// A record write that counts only once the shell's copy of the stored records (the mirror, which
// vault/ keeps) holds it. The stores below vault/ write through here without knowing the mirror:
// vault/ registers it at start.
import { desktopBridge, type QuilletDesktop } from "../bridge/desktop";

/** What a mirrored write asks of the mirror of its storage. */
export interface MirrorSink {
  /**
   * Writes every copied record as stored now under the next sequence number; settles once the
   * shell has it on disk. Callers arriving while a write runs share the one after it.
   */
  commit(): Promise<void>;
  /** The start's check, which every write of this run waits for; never fails. */
  checked(): Promise<unknown>;
  /**
   * The record's text in the last write the shell confirmed (null: it held none), or as the
   * start's check left it while no write of this run is confirmed; undefined before the check.
   */
  confirmed(key: string): string | null | undefined;
}

/** The mirror of a storage, or undefined where the shell keeps none (a plain browser). */
export type MirrorOf = (
  storage: Storage,
  bridge: QuilletDesktop | undefined,
) => MirrorSink | undefined;

let mirrorOf: MirrorOf | undefined;

/** Sets the mirror every mirrored write goes through; vault/ calls it at start. */
export function registerMirrorSink(of: MirrorOf): void {
  mirrorOf = of;
}

function sinkOf(storage: Storage, bridge: QuilletDesktop | undefined): MirrorSink | undefined {
  if (mirrorOf) return mirrorOf(storage, bridge);
  // A shell that keeps a mirror would never confirm these writes: refuse them rather than
  // report a save the mirror does not hold.
  if (typeof bridge?.mirrorSave === "function") {
    throw new Error("The storage mirror is not registered");
  }
  return undefined;
}

/** Per storage and key, the number of the last write `setItemMirrored` made. */
const latestWrites = new WeakMap<Storage, Map<string, number>>();

function nextWriteOf(storage: Storage, key: string): number {
  let writes = latestWrites.get(storage);
  if (!writes) {
    writes = new Map();
    latestWrites.set(storage, writes);
  }
  const write = (writes.get(key) ?? 0) + 1;
  writes.set(key, write);
  return write;
}

/**
 * Sets one record (null removes it) and confirms it through the mirror. When the mirror fails
 * the record goes back to what the mirror last confirmed for it, unless a later write has
 * replaced it meanwhile (that write is confirmed or rolled back by its own commit), so local
 * storage never holds a change the user was told failed, and the failure is thrown.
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
  const mirror = sinkOf(storage, bridge);
  if (!mirror) {
    put(value);
    return;
  }
  // The start's check goes first: a record set before it would be taken for a stale one.
  await mirror.checked();
  put(value);
  const own = storage.getItem(key);
  const write = nextWriteOf(storage, key);
  try {
    await mirror.commit();
  } catch (error) {
    try {
      // A later write of the same text is still a later write: it is not this one's to undo.
      const latest = latestWrites.get(storage)?.get(key) === write;
      const confirmed = mirror.confirmed(key);
      if (latest && storage.getItem(key) === own && confirmed !== undefined) put(confirmed);
    } catch {
      // The failure below is what the caller reports.
    }
    throw error;
  }
}
