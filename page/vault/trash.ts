import type { VaultItem } from "./types";
import { isTrashed } from "./views";

export const trashRetentionOptions: readonly number[] = [0, 7, 30, 90];
export const defaultTrashRetentionDays = 7;

/** The stored retention text as days; 0 means never purge. Anything unknown is the default. */
export function parseTrashRetentionDays(stored: unknown): number {
  if (typeof stored !== "string") return defaultTrashRetentionDays;
  const days = trashRetentionOptions.find((option) => String(option) === stored);
  return days ?? defaultTrashRetentionDays;
}

export function trashItems(
  items: readonly VaultItem[],
  ids: Iterable<string>,
  now: number,
): VaultItem[] {
  const wanted = new Set(ids);
  return items.map((item) =>
    wanted.has(item.id) && !isTrashed(item) ? { ...item, deletedAt: now } : item,
  );
}

export function trashItem(items: readonly VaultItem[], id: string, now: number): VaultItem[] {
  return trashItems(items, [id], now);
}

export function restoreItems(items: readonly VaultItem[], ids: Iterable<string>): VaultItem[] {
  const wanted = new Set(ids);
  return items.map((item) => {
    if (!wanted.has(item.id) || !isTrashed(item)) return item;
    const copy = { ...item };
    delete copy.deletedAt;
    return copy;
  });
}

export function restoreItem(items: readonly VaultItem[], id: string): VaultItem[] {
  return restoreItems(items, [id]);
}

/** Drops the item only when it is in the trash; a live item is never dropped. */
export function purgeItem(items: readonly VaultItem[], id: string): VaultItem[] {
  return items.filter((item) => item.id !== id || !isTrashed(item));
}

/** Moves live items to a folder; a snippet's stage follows its folder. */
export function moveItems(
  items: readonly VaultItem[],
  ids: Iterable<string>,
  folder: string,
  now: number,
): VaultItem[] {
  const wanted = new Set(ids);
  return items.map((item) => {
    if (!wanted.has(item.id) || isTrashed(item)) return item;
    const moved: VaultItem = { ...item, folder, updatedAt: now };
    if (item.snippetMeta) moved.snippetMeta = { ...item.snippetMeta, stage: folder };
    return moved;
  });
}
