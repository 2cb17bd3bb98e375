import { pinyin } from "pinyin-pro";
import { displaySnippetNumber, parseSnippetNumber } from "./numbering";
import type { VaultItem } from "./types";

export interface PinyinForms {
  syllables: string[];
  initials: string;
}

export interface SearchField {
  text: string;
  lower: string;
  weight: number;
  pinyin: boolean;
  /** Computed the first time a pinyin match is tried on this field. */
  forms?: PinyinForms;
}

const emptyForms: PinyinForms = Object.freeze({ syllables: [], initials: "" }) as PinyinForms;
const hanPattern = /[\u3400-\u9fff]/;
const latinToken = /^[a-z]+$/;

/** The search text trimmed, lower-cased and split at white space. */
export function searchTokens(query: string): string[] {
  return query.trim().toLowerCase().split(/\s+/).filter(Boolean);
}

/** Toneless syllables of the Chinese characters of a text, and their initials. */
export function pinyinForms(text: string): PinyinForms {
  if (!hanPattern.test(text)) return emptyForms;
  try {
    const syllables = pinyin(text, { toneType: "none", type: "array", nonZh: "removed" })
      .map((syllable) => syllable.toLowerCase())
      .filter((syllable) => syllable !== "");
    return { syllables, initials: syllables.map((syllable) => syllable[0]).join("") };
  } catch {
    return emptyForms;
  }
}

/**
 * A token (letters a to z) hits a field through any run of initials, a prefix of one syllable, or
 * whole syllables followed by a prefix of the next; it never starts inside a syllable.
 */
export function pinyinHit(field: SearchField, token: string): boolean {
  field.forms ??= pinyinForms(field.text);
  const { syllables, initials } = field.forms;
  if (initials.includes(token)) return true;
  for (let start = 0; start < syllables.length; start += 1) {
    let joined = "";
    for (let next = start; next < syllables.length && joined.length < token.length; next += 1) {
      joined += syllables[next];
      if (joined.startsWith(token)) return true;
      if (!token.startsWith(joined)) break;
    }
  }
  return false;
}

const fieldCache = new WeakMap<VaultItem, SearchField[]>();

function field(parts: readonly unknown[], weight: number, usesPinyin: boolean): SearchField {
  const text = parts
    .filter((part): part is string => typeof part === "string" && part !== "")
    .join(" ");
  return { text, lower: text.toLowerCase(), weight, pinyin: usesPinyin };
}

/** The four weighted search fields of a snippet, built once per item record. */
export function searchFieldsOf(item: VaultItem): SearchField[] {
  const cached = fieldCache.get(item);
  if (cached) return cached;
  const meta = item.snippetMeta;
  const number = parseSnippetNumber(item.snippetNumber);
  const shown = item.snippetNumber ? displaySnippetNumber(item.snippetNumber) : "";
  const groups = Array.isArray(meta?.productGroups) ? meta.productGroups.join(" ") : "";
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

function tokenScore(fields: SearchField[], token: string): number {
  let best = 0;
  for (const f of fields) {
    if (f.weight * 10 > best && f.lower.includes(token)) best = f.weight * 10;
  }
  // Any plain hit outweighs every pinyin hit, so pinyin is only worked out when none was found.
  if (best > 0 || !latinToken.test(token)) return best;
  // The fields come in falling weight, so the first pinyin hit is the best one.
  for (const f of fields) {
    if (f.pinyin && pinyinHit(f, token)) return f.weight;
  }
  return 0;
}

interface Scored {
  item: VaultItem;
  score: number;
  index: number;
}

const useCountOf = (item: VaultItem): number =>
  typeof item.useCount === "number" && Number.isFinite(item.useCount) ? item.useCount : 0;

function ranked(scored: Scored[]): VaultItem[] {
  scored.sort(
    (a, b) =>
      Number(b.item.pinned === true) - Number(a.item.pinned === true) ||
      b.score - a.score ||
      useCountOf(b.item) - useCountOf(a.item) ||
      a.index - b.index,
  );
  return scored.map((entry) => entry.item);
}

function rankBy(
  items: VaultItem[],
  query: string,
  score: (item: VaultItem, token: string) => number,
): VaultItem[] {
  const tokens = searchTokens(query);
  if (tokens.length === 0) return items;
  const scored: Scored[] = [];
  items.forEach((item, index) => {
    let total = 0;
    for (const token of tokens) {
      const s = score(item, token);
      if (s === 0) return;
      total += s;
    }
    scored.push({ item, score: total, index });
  });
  return ranked(scored);
}

/** Snippets matching every token, pinned first, then by score, use count and list order. */
export function rankSnippets(items: VaultItem[], query: string): VaultItem[] {
  return rankBy(items, query, (item, token) => tokenScore(searchFieldsOf(item), token));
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
  return rankBy(items, query, (item, token) =>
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
