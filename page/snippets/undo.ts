// The item-undo offer: which batch it restores, and when it no longer holds.
import type { VaultItem } from "../vault/types";
import { isTrashed } from "../vault/views";
import { restoreItems } from "../vault/trash";

export interface UndoOffer {
  /** Distinguishes offers, so a timer of an older offer never drops a newer one. */
  serial: number;
  ids: string[];
}

/** The offer holds only while every item of its batch is still in the trash. */
export function offerStillHolds(items: readonly VaultItem[], ids: readonly string[]): boolean {
  const trashed = new Set(items.filter(isTrashed).map((item) => item.id));
  return ids.every((id) => trashed.has(id));
}

/** Restores what of the batch is still in the trash when the task runs, and how much that was. */
export function restoreBatch(
  items: readonly VaultItem[],
  ids: readonly string[],
): { items: VaultItem[]; count: number } {
  const wanted = new Set(ids);
  const count = items.filter((item) => wanted.has(item.id) && isTrashed(item)).length;
  return { items: restoreItems(items, ids), count };
}
