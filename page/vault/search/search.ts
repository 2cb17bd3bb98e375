import { pinyinHit } from "./pinyin";
import { onPinyinDictionary, pinyinDictionaryLoaded } from "./pinyinDictionary";
import { recordPinyinScore } from "./recordPinyin";
import { ranked, Hits } from "./searchRank";
import { searchListOf } from "./searchList";
import type { SearchList } from "./searchList";
import { pinyinFieldsOf } from "./searchRecords";
import type { SearchRecord } from "./searchRecords";
import type { VaultItem } from "../types";

export type { PinyinForms } from "./pinyin";
export { pinyinForms, pinyinHit, preparePinyin } from "./pinyin";

const latinToken = /^[a-z]+$/;
const latin1Token = /^[\x00-\xff]+$/;

/** The search text trimmed, lower-cased and split at white space. */
export function searchTokens(query: string): string[] {
  return query.trim().toLowerCase().split(/\s+/).filter(Boolean);
}

interface Token {
  text: string;
  latin: boolean;
  latin1: boolean;
}

// Any plain hit (10 × weight) outweighs every pinyin hit (weight): pinyin is only tried without
// one, and the pinyin fields come in falling weight, so the first that hits is the best.
function tokenScore(record: SearchRecord, token: Token): number {
  const plain = record.plainScore(token.text, token.latin1);
  // Before the dictionary arrives a field is left untouched, so nothing read without it stays.
  if (plain > 0 || !token.latin || !pinyinDictionaryLoaded()) return plain;
  if (record.pinyin !== undefined) return recordPinyinScore(record.pinyin, token.text);
  for (const field of pinyinFieldsOf(record)) {
    if (pinyinHit(field, token.text)) return field.weight;
  }
  return 0;
}

type SearchMode = "pinyin" | "english";

/**
 * The last search, to narrow the next one while the user types: when every earlier token is a
 * prefix of the token in its place, only the earlier hits can still match, in both modes.
 */
interface LastSearch {
  mode: SearchMode;
  list: SearchList;
  tokens: string[];
  hits: Int32Array;
}
let lastSearch: LastSearch | undefined;
// Hits found before the dictionary arrived lack the pinyin ones: narrow nothing from them.
onPinyinDictionary(() => {
  lastSearch = undefined;
});

function candidatesFor(mode: SearchMode, list: SearchList, tokens: string[]): Int32Array | null {
  const last = lastSearch;
  if (!last || last.mode !== mode || last.list !== list || last.tokens.length > tokens.length) {
    return null;
  }
  if (!last.tokens.every((token, k) => tokens[k]!.startsWith(token))) return null;
  return last.hits;
}

const hits = new Hits();

/**
 * Scores every candidate of the list (the earlier hits when the user typed on, else all) and
 * returns the hits ranked. An item is a hit when every token scores; its score is their sum.
 */
function rankBy<T>(
  mode: SearchMode,
  items: VaultItem[],
  texts: string[],
  tokens: readonly T[],
  score: (list: SearchList, index: number, token: T) => number,
): VaultItem[] {
  if (tokens.length === 0) return items;
  const list = searchListOf(items);
  const candidates = candidatesFor(mode, list, texts);
  const total = candidates ? candidates.length : items.length;
  hits.reset(total);
  for (let c = 0; c < total; c += 1) {
    const i = candidates ? candidates[c]! : c;
    let sum = 0;
    for (let k = 0; k < tokens.length; k += 1) {
      const s = score(list, i, tokens[k]!);
      if (s === 0) {
        sum = 0;
        break;
      }
      sum += s;
    }
    if (sum > 0) hits.add(i, sum);
  }
  lastSearch = { mode, list, tokens: texts, hits: hits.positions() };
  return ranked(list, hits);
}

/** Snippets matching every token, pinned first, then by score, use count and list order. */
export function rankSnippets(items: VaultItem[], query: string): VaultItem[] {
  const texts = searchTokens(query);
  const tokens = texts.map((text) => ({
    text,
    latin: latinToken.test(text),
    latin1: latin1Token.test(text),
  }));
  return rankBy("pinyin", items, texts, tokens, (list, i, token) =>
    tokenScore(list.records[i]!, token),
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

function englishTextOf(record: SearchRecord, item: VaultItem): string {
  record.english ??= typeof item.secret === "string" ? item.secret.toLowerCase() : "";
  return record.english;
}

/** The English-word mode: whole words and word starts in the English text only. */
export function rankByEnglishWords(items: VaultItem[], query: string): VaultItem[] {
  const tokens = searchTokens(query);
  return rankBy("english", items, tokens, tokens, (list, i, token) =>
    englishWordScore(englishTextOf(list.records[i]!, list.items[i]!), token),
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
