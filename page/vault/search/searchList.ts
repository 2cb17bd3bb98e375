// The list a search runs over, with its items' search records and ranking columns held in arrays
// aligned with the items: a keystroke reads them by position instead of looking each item up.
import { searchRecordsOf } from "./searchRecords";
import type { SearchRecord } from "./searchRecords";
import type { VaultItem } from "../types";

export interface SearchList {
  /** A copy of the caller's list, so that later changes to the caller's array are noticed. */
  items: readonly VaultItem[];
  records: SearchRecord[];
  pinned: Uint8Array;
  /** Rank of each item's use count among the distinct counts of the list, ascending. */
  useRank: Uint32Array;
  useRanks: number;
}

let current: SearchList | undefined;

function sameItems(list: SearchList, items: readonly VaultItem[]): boolean {
  const known = list.items;
  if (known.length !== items.length) return false;
  for (let i = 0; i < items.length; i += 1) if (known[i] !== items[i]) return false;
  return true;
}

function built(items: readonly VaultItem[]): SearchList {
  const n = items.length;
  const records = searchRecordsOf(items);
  const pinned = new Uint8Array(n);
  const distinct = new Set<number>();
  for (let i = 0; i < n; i += 1) {
    pinned[i] = records[i]!.pinned ? 1 : 0;
    distinct.add(records[i]!.uses);
  }
  const counts = [...distinct].sort((a, b) => a - b);
  const rankOf = new Map(counts.map((uses, rank) => [uses, rank]));
  const useRank = new Uint32Array(n);
  for (let i = 0; i < n; i += 1) useRank[i] = rankOf.get(records[i]!.uses)!;
  return { items: items.slice(), records, pinned, useRank, useRanks: counts.length };
}

/** The prepared list for these items: the last one while the items are the same. */
export function searchListOf(items: readonly VaultItem[]): SearchList {
  if (current === undefined || !sameItems(current, items)) current = built(items);
  return current;
}
