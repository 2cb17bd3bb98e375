// Automatic removal of items that have stayed in the trash longer than the retention.
import { KEY_TRASH_RETENTION_DAYS } from "../storage/storageKeys";
import { parseTrashRetentionDays } from "./trash";
import type { VaultData, VaultItem } from "./types";
import { isTrashed } from "./views";

const DAY_MS = 86_400_000;

export function readTrashRetentionDays(storage: Storage): number {
  return parseTrashRetentionDays(storage.getItem(KEY_TRASH_RETENTION_DAYS));
}

/** Ids of trashed items (either kind) deleted before now minus the retention; none for 0 days. */
export function expiredTrashIds(
  items: readonly VaultItem[],
  now: number,
  retentionDays: number,
): string[] {
  if (!(retentionDays > 0)) return [];
  const cutoff = now - retentionDays * DAY_MS;
  return items
    .filter((item) => isTrashed(item) && (item.deletedAt as number) < cutoff)
    .map((item) => item.id);
}

/** Drops the listed items that are still in the trash; a restored one stays. */
export function withoutTrashed(data: VaultData, ids: Iterable<string>): VaultData {
  const doomed = new Set(ids);
  return { ...data, items: data.items.filter((item) => !(doomed.has(item.id) && isTrashed(item))) };
}
