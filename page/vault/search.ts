import { displaySnippetNumber, parseSnippetNumber } from "./numbering";
import { pinyinHit } from "./pinyin";
import type { PinyinField } from "./pinyin";
import { onPinyinDictionary, pinyinDictionaryLoaded } from "./pinyinDictionary";
import type { VaultItem } from "./types";

export type { PinyinForms } from "./pinyin";
export { pinyinForms, pinyinHit, preparePinyin } from "./pinyin";

export interface SearchField extends PinyinField {
  text: string;
  lower: string;
  weight: number;
  pinyin: boolean;
}

const latinToken = /^[a-z]+$/;

/** The search text trimmed, lower-cased and split at white space. */
export function searchTokens(query: string): string[] {
  return query.trim().toLowerCase().split(/\s+/).filter(Boolean);
}

const fieldCache = new WeakMap<VaultItem, SearchField[]>();

function field(parts: readonly unknown[], weight: number, usesPinyin: boolean): SearchField {
  const text = parts
    .filter((part): part is string => typeof part === "string" && part !== "")
    .join(" ");
  // All slots from the start, so every field has the one object shape the hot loops expect.
  return {
    text,
    lower: lowerCased(text),
    weight,
    pinyin: usesPinyin,
    forms: undefined,
    syllableIndex: undefined,
    readings: undefined,
    initialsMask: undefined,
    missed: undefined,
  };
}

// Characters without a lower-case form: ASCII other than A to Z, CJK punctuation and characters,
// full-width punctuation and digits. Most field texts consist of them only and can be kept as
// they are, which spares converting them through the full Unicode case mapping.
const caseless = /^[\x00-\x40\x5b-\x7f\u3000-\u303f\u3400-\u9fff\uff01-\uff20\uff3b-\uff5e]*$/;

function lowerCased(text: string): string {
  return caseless.test(text) ? text : text.toLowerCase();
}

/** The four weighted search fields of a snippet, built once per item record. */
export function searchFieldsOf(item: VaultItem): SearchField[] {
  const cached = fieldCache.get(item);
  if (cached) return cached;
  const meta = item.snippetMeta;
  const number = parseSnippetNumber(item.snippetNumber);
  const shown = item.snippetNumber ? displaySnippetNumber(item.snippetNumber) : "";
  const groups = Array.isArray(meta?.productGroups) ? meta.productGroups.join(" ") : "";
  // Falling weight: the scoring stops at the first field that hits.
  const fields = [
    field([item.label], 3, true),
    field([item.summary, item.note, meta?.usageNote], 2, true),
    field([item.secret, meta?.chineseText], 1, false),
    field(
      [
        item.snippetNumber,
        shown,
        number > 0 ? "#" + number : "",
        item.folder,
        meta?.stage,
        meta?.scene,
        meta?.action,
        meta?.rawProduct,
        groups,
      ],
      1,
      true,
    ),
  ];
  fieldCache.set(item, fields);
  return fields;
}

interface Token {
  text: string;
  latin: boolean;
}

// The fields come in falling weight, so the first hit of either kind is the best one, and any
// plain hit (10 × weight) outweighs every pinyin hit (weight): pinyin is only tried without one.
function tokenScore(fields: SearchField[], token: Token): number {
  for (const f of fields) {
    if (f.lower.includes(token.text)) return f.weight * 10;
  }
  // Before the dictionary arrives a field is left untouched, so nothing read without it stays.
  if (!token.latin || !pinyinDictionaryLoaded()) return 0;
  for (const f of fields) {
    if (f.pinyin && pinyinHit(f, token.text)) return f.weight;
  }
  return 0;
}

const useCountOf = (item: VaultItem): number =>
  typeof item.useCount === "number" && Number.isFinite(item.useCount) ? item.useCount : 0;

// Scratch columns of the current ranking, grown as needed: a search allocates no record per hit.
let hitAt = new Int32Array(0);
let hitScore = new Float64Array(0);
let hitUses = new Float64Array(0);
let hitPinned = new Uint8Array(0);
const countingKeyLimit = 1 << 16;

function ensureCapacity(n: number): void {
  if (hitAt.length >= n) return;
  hitAt = new Int32Array(n);
  hitScore = new Float64Array(n);
  hitUses = new Float64Array(n);
  hitPinned = new Uint8Array(n);
}

/**
 * Orders the hits: pinned first, then score, then use count, all descending; ties keep their
 * incoming order. Scores are small whole numbers and use counts take few distinct values, so the
 * three fold into one small key and a counting sort places the hits; a stable sort otherwise.
 */
function ranked(items: VaultItem[], count: number): VaultItem[] {
  let maxScore = 0;
  const distinctUses = new Set<number>();
  for (let j = 0; j < count; j += 1) {
    if (hitScore[j]! > maxScore) maxScore = hitScore[j]!;
    distinctUses.add(hitUses[j]!);
  }
  const useRank = new Map(
    [...distinctUses].sort((a, b) => a - b).map((uses, rank) => [uses, rank]),
  );
  const keySpace = 2 * (maxScore + 1) * useRank.size;
  const result = new Array<VaultItem>(count);
  if (!Number.isInteger(maxScore) || keySpace > countingKeyLimit) {
    const order = Array.from({ length: count }, (_, j) => j);
    order.sort(
      (a, b) =>
        hitPinned[b]! - hitPinned[a]! || hitScore[b]! - hitScore[a]! || hitUses[b]! - hitUses[a]!,
    );
    order.forEach((j, k) => {
      result[k] = items[hitAt[j]!]!;
    });
    return result;
  }
  const keys = new Uint32Array(count);
  for (let j = 0; j < count; j += 1) {
    keys[j] =
      (hitPinned[j]! * (maxScore + 1) + hitScore[j]!) * useRank.size + useRank.get(hitUses[j]!)!;
  }
  const next = new Uint32Array(keySpace);
  for (let j = 0; j < count; j += 1) next[keys[j]!]! += 1;
  let position = 0;
  for (let key = keySpace - 1; key >= 0; key -= 1) {
    const size = next[key]!;
    next[key] = position;
    position += size;
  }
  for (let j = 0; j < count; j += 1) {
    result[next[keys[j]!]!] = items[hitAt[j]!]!;
    next[keys[j]!]! += 1;
  }
  return result;
}

type SearchMode = "pinyin" | "english";

/**
 * The last search, to narrow the next one while the user types: when every earlier token is a
 * prefix of the token in its place, only the earlier hits can still match, in both modes.
 */
interface LastSearch {
  mode: SearchMode;
  items: VaultItem[];
  tokens: string[];
  hits: Int32Array;
}
let lastSearch: LastSearch | undefined;
// Hits found before the dictionary arrived lack the pinyin ones: narrow nothing from them.
onPinyinDictionary(() => {
  lastSearch = undefined;
});

function candidatesFor(mode: SearchMode, items: VaultItem[], tokens: string[]): Int32Array | null {
  const last = lastSearch;
  if (!last || last.mode !== mode || last.tokens.length > tokens.length) return null;
  if (!last.tokens.every((token, k) => tokens[k]!.startsWith(token))) return null;
  if (last.items.length !== items.length) return null;
  for (let i = 0; i < items.length; i += 1) if (last.items[i] !== items[i]) return null;
  return last.hits;
}

function rankBy<T>(
  mode: SearchMode,
  items: VaultItem[],
  texts: string[],
  tokens: readonly T[],
  score: (item: VaultItem, token: T) => number,
): VaultItem[] {
  if (tokens.length === 0) return items;
  ensureCapacity(items.length);
  const candidates = candidatesFor(mode, items, texts);
  const total = candidates ? candidates.length : items.length;
  let count = 0;
  for (let c = 0; c < total; c += 1) {
    const i = candidates ? candidates[c]! : c;
    const item = items[i]!;
    let sum = 0;
    for (const token of tokens) {
      const s = score(item, token);
      if (s === 0) {
        sum = 0;
        break;
      }
      sum += s;
    }
    if (sum > 0) {
      hitAt[count] = i;
      hitScore[count] = sum;
      hitUses[count] = useCountOf(item);
      hitPinned[count] = item.pinned === true ? 1 : 0;
      count += 1;
    }
  }
  // A copy of the list, so that later changes to the caller's array are noticed.
  lastSearch = { mode, items: items.slice(), tokens: texts, hits: hitAt.slice(0, count) };
  return ranked(items, count);
}

/** Snippets matching every token, pinned first, then by score, use count and list order. */
export function rankSnippets(items: VaultItem[], query: string): VaultItem[] {
  const texts = searchTokens(query);
  const tokens = texts.map((text) => ({ text, latin: latinToken.test(text) }));
  return rankBy("pinyin", items, texts, tokens, (item, token) =>
    tokenScore(searchFieldsOf(item), token),
  );
}

const isWordChar = (code: number): boolean =>
  (code >= 0x61 && code <= 0x7a) || (code >= 0x30 && code <= 0x39);

/** 2 when the token occurs as a whole word, 1 when a word starts with it, else 0. */
export function englishWordScore(text: string, token: string): number {
  if (token === "") return 0;
  let best = 0;
  for (let at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
    const startsWord = at === 0 || !isWordChar(text.charCodeAt(at - 1));
    if (!startsWord) continue;
    const end = at + token.length;
    if (end === text.length || !isWordChar(text.charCodeAt(end))) return 2;
    best = 1;
  }
  return best;
}

/** The English-word mode: whole words and word starts in the English text only. */
export function rankByEnglishWords(items: VaultItem[], query: string): VaultItem[] {
  const tokens = searchTokens(query);
  return rankBy("english", items, tokens, tokens, (item, token) =>
    englishWordScore(typeof item.secret === "string" ? item.secret.toLowerCase() : "", token),
  );
}

/** Notes whose title, remark and summary together contain every token. */
export function filterNotes(items: VaultItem[], query: string): VaultItem[] {
  const tokens = searchTokens(query);
  if (tokens.length === 0) return items;
  return items.filter((item) => {
    const text = [item.label, item.note ?? "", item.summary ?? ""].join(" ").toLowerCase();
    return tokens.every((token) => text.includes(token));
  });
}

export interface HighlightRun {
  text: string;
  hit: boolean;
}

/**
 * The text cut into runs, every case-insensitive occurrence of every token marked. The runs are
 * plain text for the caller to render as text, never as markup.
 */
export function highlightRuns(text: string, query: string): HighlightRun[] {
  const tokens = [...new Set(searchTokens(query))];
  if (text === "" || tokens.length === 0) return [{ text, hit: false }];
  const { lower, origin } = lowerWithOrigins(text);
  const hit = new Uint8Array(text.length);
  for (const token of tokens) {
    for (let at = lower.indexOf(token); at >= 0; at = lower.indexOf(token, at + token.length)) {
      const from = origin[at]!;
      const to = at + token.length < origin.length ? origin[at + token.length]! : text.length;
      hit.fill(1, from, Math.max(to, from + 1));
    }
  }
  const runs: HighlightRun[] = [];
  let start = 0;
  for (let i = 1; i <= text.length; i += 1) {
    if (i === text.length || hit[i] !== hit[start]) {
      runs.push({ text: text.slice(start, i), hit: hit[start] === 1 });
      start = i;
    }
  }
  return runs;
}

/**
 * The lower-cased text with, for each of its code units, the offset in the original text where
 * the lowered character came from (lower-casing can change lengths, as for "İ").
 */
function lowerWithOrigins(text: string): { lower: string; origin: number[] } {
  const lower = text.toLowerCase();
  if (lower.length === text.length) {
    return { lower, origin: Array.from({ length: text.length }, (_, i) => i) };
  }
  let built = "";
  const origin: number[] = [];
  let offset = 0;
  for (const char of text) {
    const lowered = char.toLowerCase();
    built += lowered;
    for (let k = 0; k < lowered.length; k += 1) origin.push(offset);
    offset += char.length;
  }
  return { lower: built, origin };
}

/** Number of the given items per folder name; a missing folder counts as "". */
export function countByFolder(items: readonly VaultItem[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const item of items) {
    const folder = typeof item.folder === "string" ? item.folder : "";
    counts.set(folder, (counts.get(folder) ?? 0) + 1);
  }
  return counts;
}
