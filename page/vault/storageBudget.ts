// How much of the web view's local storage the page's own keys take up.
import { STORAGE_KEY_PREFIX } from "../storage/storageKeys";

/** Characters (UTF-16 code units) that the `quillet.` keys may take, names included. */
export const STORAGE_BUDGET = 5_000_000;
/** Above this share of the budget the storage counts as nearly full. */
export const NEARLY_FULL_RATIO = 0.85;

export function storageUsage(storage: Storage): number {
  let total = 0;
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (key === null || !key.startsWith(STORAGE_KEY_PREFIX)) continue;
    total += key.length + (storage.getItem(key) ?? "").length;
  }
  return total;
}

export function isStorageNearlyFull(storage: Storage): boolean {
  return storageUsage(storage) / STORAGE_BUDGET > NEARLY_FULL_RATIO;
}
