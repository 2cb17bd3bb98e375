// What the snippet search needs of an item, worked out once per item record (an edit makes a new
// record). The four weighted fields are held as one lower-cased text, so one scan per token finds
// the best field: tokens never contain white space, so no hit spans the line break between two
// fields, and the first hit lies in the field of the highest weight.
import { displaySnippetNumber, parseSnippetNumber } from "./numbering";
import type { PinyinField } from "./pinyin";
import type { VaultItem } from "./types";

/** A field that pinyin matching applies to, with the weight a pinyin hit in it gives. */
export interface WeightedPinyinField extends PinyinField {
  weight: number;
}

export class SearchRecord {
  /** Lazily: the fields with Chinese characters among title, notes and facts, in that order. */
  pinyinFields: WeightedPinyinField[] | undefined = undefined;
  /** Lazily: the lower-cased English text, for the English-word mode. */
  english: string | undefined = undefined;

  constructor(
    /** Title, notes, text and facts, lower-cased, joined by line breaks. */
    readonly plain: string,
    readonly notesAt: number,
    readonly textAt: number,
    readonly factsAt: number,
    readonly uses: number,
    readonly pinned: boolean,
  ) {}

  /** 30, 20 or 10 for a plain hit in the title, the notes or text and facts; else 0. */
  plainScore(token: string): number {
    const at = this.plain.indexOf(token);
    if (at < 0) return 0;
    return at < this.notesAt ? 30 : at < this.textAt ? 20 : 10;
  }
}

const joined = (parts: readonly unknown[]): string =>
  parts.filter((part): part is string => typeof part === "string" && part !== "").join(" ");

/** Texts of the title, notes, text and facts fields; missing parts are left out. */
export function fieldTexts(item: VaultItem): [string, string, string, string] {
  const meta = item.snippetMeta;
  const number = parseSnippetNumber(item.snippetNumber);
  const shown = item.snippetNumber ? displaySnippetNumber(item.snippetNumber) : "";
  const groups = Array.isArray(meta?.productGroups) ? meta.productGroups.join(" ") : "";
  return [
    joined([item.label]),
    joined([item.summary, item.note, meta?.usageNote]),
    joined([item.secret, meta?.chineseText]),
    joined([
      item.snippetNumber,
      shown,
      number > 0 ? "#" + number : "",
      item.folder,
      meta?.stage,
      meta?.scene,
      meta?.action,
      meta?.rawProduct,
      groups,
    ]),
  ];
}

// Characters without a lower-case form: ASCII other than A to Z, CJK punctuation and characters,
// full-width punctuation and digits. Most texts consist of them only and can be kept as they are,
// which spares converting them through the full Unicode case mapping.
const caseless = /^[\x00-\x40\x5b-\x7f\u3000-\u303f\u3400-\u9fff\uff01-\uff20\uff3b-\uff5e]*$/;

export function lowerCased(text: string): string {
  return caseless.test(text) ? text : text.toLowerCase();
}

export const useCountOf = (item: VaultItem): number =>
  typeof item.useCount === "number" && Number.isFinite(item.useCount) ? item.useCount : 0;

function recordOf(item: VaultItem): SearchRecord {
  const texts = fieldTexts(item);
  const all = texts.join("\n");
  const plain = lowerCased(all);
  // Lower-casing keeps the length of nearly every text; where it does not (as for "İ"), the
  // offsets come from each field lowered on its own. A line break ends a word for the case
  // mapping as the end of a text does, so the fields lower alike either way.
  const lowered = plain.length === all.length ? texts : texts.map(lowerCased);
  const notesAt = lowered[0].length + 1;
  const textAt = notesAt + lowered[1].length + 1;
  const factsAt = textAt + lowered[2].length + 1;
  return new SearchRecord(plain, notesAt, textAt, factsAt, useCountOf(item), item.pinned === true);
}

const records = new WeakMap<VaultItem, SearchRecord>();

export function searchRecordOf(item: VaultItem): SearchRecord {
  let record = records.get(item);
  if (record === undefined) {
    record = recordOf(item);
    records.set(item, record);
  }
  return record;
}

const hanPattern = /[\u3400-\u9fff]/;

function pinyinField(text: string, weight: number): WeightedPinyinField {
  // All slots from the start, so every field has the one object shape the hot loops expect.
  return {
    text,
    weight,
    forms: undefined,
    syllableIndex: undefined,
    readings: undefined,
    initialsMask: undefined,
    missed: undefined,
  };
}

/**
 * The title, notes and facts fields that pinyin can hit, made on the first pinyin try. Lower-casing
 * leaves Chinese characters and the runs of them as they were, so the lowered texts serve.
 */
export function pinyinFieldsOf(record: SearchRecord): WeightedPinyinField[] {
  if (record.pinyinFields) return record.pinyinFields;
  const { plain, notesAt, textAt, factsAt } = record;
  const fields: WeightedPinyinField[] = [];
  const candidates: [string, number][] = [
    [plain.slice(0, notesAt - 1), 3],
    [plain.slice(notesAt, textAt - 1), 2],
    [plain.slice(factsAt), 1],
  ];
  for (const [text, weight] of candidates) {
    if (hanPattern.test(text)) fields.push(pinyinField(text, weight));
  }
  record.pinyinFields = fields;
  return fields;
}
