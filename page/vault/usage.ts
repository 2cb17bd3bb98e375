import type { VaultItem } from "./types";
import { isTrashed } from "./views";

/** Copies of one item within this window count once. */
export const useCountWindowMs = 60_000;
export const staleAfterMs = 30 * 86_400_000;
export const topUsedLimit = 10;

const countOf = (item: VaultItem): number =>
  typeof item.useCount === "number" && Number.isFinite(item.useCount) ? item.useCount : 0;

const lastUseOf = (item: VaultItem): number | undefined =>
  typeof item.lastUsedAt === "number" && Number.isFinite(item.lastUsedAt)
    ? item.lastUsedAt
    : undefined;

/** The item after a copy; a repeat within the window (clock not set back) changes nothing. */
export function markItemUsed(item: VaultItem, now: number): VaultItem {
  const last = lastUseOf(item);
  if (last !== undefined && last <= now && now - last < useCountWindowMs && countOf(item) > 0) {
    return item;
  }
  return { ...item, lastUsedAt: now, useCount: countOf(item) + 1 };
}

export interface UsageRanking {
  top: VaultItem[];
  stale: VaultItem[];
  never: VaultItem[];
}

export function usageRanking(items: readonly VaultItem[], now: number): UsageRanking {
  const live = items.filter((item) => item.kind === "snippet" && !isTrashed(item));
  const top = live
    .filter((item) => countOf(item) > 0)
    .sort((a, b) => countOf(b) - countOf(a) || (lastUseOf(b) ?? 0) - (lastUseOf(a) ?? 0))
    .slice(0, topUsedLimit);
  const used = (item: VaultItem) => countOf(item) > 0 || lastUseOf(item) !== undefined;
  const stale = live
    .filter((item) => {
      const last = lastUseOf(item);
      return used(item) && last !== undefined && last <= now - staleAfterMs;
    })
    .sort((a, b) => lastUseOf(a)! - lastUseOf(b)!);
  const createdOf = (item: VaultItem) =>
    typeof item.createdAt === "number" && Number.isFinite(item.createdAt) ? item.createdAt : 0;
  const never = live.filter((item) => !used(item)).sort((a, b) => createdOf(b) - createdOf(a));
  return { top, stale, never };
}
