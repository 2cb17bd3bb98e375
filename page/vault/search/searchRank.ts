// The hits of one search and their order: pinned first, then score, then use count, all
// descending; ties keep the list order. Columns grown as needed, so a search allocates no record
// per hit.
import type { SearchList } from "./searchList";
import type { VaultItem } from "../types";

export class Hits {
  at = new Int32Array(0);
  score = new Int32Array(0);
  count = 0;

  /** Empties the columns, with room for n hits. */
  reset(n: number): void {
    if (this.at.length < n) {
      this.at = new Int32Array(n);
      this.score = new Int32Array(n);
    }
    this.count = 0;
  }

  add(index: number, score: number): void {
    this.at[this.count] = index;
    this.score[this.count] = score;
    this.count += 1;
  }

  /** The positions of the hits, in list order. */
  positions(): Int32Array {
    return this.at.slice(0, this.count);
  }
}

const countingKeyLimit = 1 << 16;
let buckets = new Uint32Array(0);
let keys = new Uint32Array(0);

/**
 * The hit items in ranked order. Scores are small whole numbers and use counts take few distinct
 * values, so the three fold into one small key and a counting sort places the hits (a stable sort
 * otherwise).
 */
export function ranked(list: SearchList, hits: Hits): VaultItem[] {
  const { count, at, score } = hits;
  const { items, pinned, useRank, useRanks } = list;
  let maxScore = 0;
  for (let j = 0; j < count; j += 1) if (score[j]! > maxScore) maxScore = score[j]!;
  const keySpace = 2 * (maxScore + 1) * useRanks;
  const result = new Array<VaultItem>(count);
  if (keySpace > countingKeyLimit) {
    const order = Array.from({ length: count }, (_, j) => j);
    order.sort(
      (a, b) =>
        pinned[at[b]!]! - pinned[at[a]!]! ||
        score[b]! - score[a]! ||
        useRank[at[b]!]! - useRank[at[a]!]!,
    );
    for (let k = 0; k < count; k += 1) result[k] = items[at[order[k]!]!]!;
    return result;
  }
  if (keys.length < count) keys = new Uint32Array(Math.max(count, 2 * keys.length));
  if (buckets.length < keySpace) buckets = new Uint32Array(keySpace);
  buckets.fill(0, 0, keySpace);
  for (let j = 0; j < count; j += 1) {
    const i = at[j]!;
    const key = (pinned[i]! * (maxScore + 1) + score[j]!) * useRanks + useRank[i]!;
    keys[j] = key;
    buckets[key]! += 1;
  }
  // Highest key first: each bucket's first slot.
  let position = 0;
  for (let key = keySpace - 1; key >= 0; key -= 1) {
    const size = buckets[key]!;
    buckets[key] = position;
    position += size;
  }
  for (let j = 0; j < count; j += 1) {
    const key = keys[j]!;
    result[buckets[key]!] = items[at[j]!]!;
    buckets[key]! += 1;
  }
  return result;
}
