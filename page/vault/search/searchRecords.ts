// What the snippet search needs of an item, worked out once per item record (an edit makes a new
// record). The four weighted fields are held as one lower-cased text, so one scan per token finds
// the best field: tokens never contain white space, so no hit spans the line break between two
// fields, and the first hit lies in the field of the highest weight.
import { parseSnippetNumber, shownSnippetNumber } from "../numbering";
import { pinyinField, type RecordPinyin, type WeightedPinyinField } from "./recordPinyin";
import type { VaultItem } from "../types";

const wide = /[^\x00-\xff]/;

// Split and joined rather than replaced: the engine hands a replacement with many hits back as a
// rope of its pieces, which the first search of it would then join on the keystroke.
const narrowed = (text: string): string => text.split(wide).join("\n");

export class SearchRecord {
  /** Lazily: the fields with Chinese characters among title, notes and facts, in that order. */
  pinyinFields: WeightedPinyinField[] | undefined = undefined;
  /** Built ahead of the search once the dictionary is there: the pinyin of those fields. */
  pinyin: RecordPinyin | undefined = undefined;
  /** Lazily: the lower-cased English text, for the English-word mode. */
  english: string | undefined = undefined;
  /**
   * From the second search by a token of Latin-1 characters on: the text with every other
   * character made a line break, which no token holds. Such a token hits it where it hits the
   * text, and a text of Latin-1 characters only is searched several times faster.
   */
  private narrow: string | undefined = undefined;
  private narrowScans = 0;

  constructor(
    /** Title, notes, text and facts, lower-cased, joined by line breaks. */
    readonly plain: string,
    readonly notesAt: number,
    readonly textAt: number,
    readonly factsAt: number,
    readonly uses: number,
    readonly pinned: boolean,
  ) {}

  /** Makes the text that tokens of Latin-1 characters search now, ahead of the search. */
  prepareNarrow(): void {
    this.narrow ??= narrowed(this.plain);
  }

  /**
   * 30, 20 or 10 for a plain hit in the title, the notes or text and facts; else 0. `latin1`
   * tells that the token holds Latin-1 characters only.
   */
  plainScore(token: string, latin1: boolean): number {
    let text = this.plain;
    if (latin1) {
      if (this.narrow !== undefined) text = this.narrow;
      else if (++this.narrowScans > 1) text = this.narrow = narrowed(text);
    }
    const at = text.indexOf(token);
    if (at < 0) return 0;
    return at < this.notesAt ? 30 : at < this.textAt ? 20 : 10;
  }
}

interface FieldSink {
  part(text: unknown): void;
  end(): void;
}

/**
 * Hands the parts of the title, notes, text and facts fields in order to the sink, ending each
 * field; the sink leaves out parts that are not text or empty, and joins the rest by a space.
 */
function writeFields(item: VaultItem, sink: FieldSink): void {
  const meta = item.snippetMeta;
  sink.part(item.label);
  sink.end();
  sink.part(item.summary);
  sink.part(item.note);
  sink.part(meta?.usageNote);
  sink.end();
  sink.part(item.secret);
  sink.part(meta?.chineseText);
  sink.end();
  const number = parseSnippetNumber(item.snippetNumber);
  sink.part(item.snippetNumber);
  // The shown form, from the number parsed once.
  sink.part(number > 0 ? shownSnippetNumber(number) : item.snippetNumber);
  sink.part(number > 0 ? "#" + number : "");
  sink.part(item.folder);
  sink.part(meta?.stage);
  sink.part(meta?.scene);
  sink.part(meta?.action);
  sink.part(meta?.rawProduct);
  sink.part(Array.isArray(meta?.productGroups) ? meta.productGroups.join(" ") : "");
  sink.end();
}

/** Collects the fields as one text, joined by line breaks, with the offsets where each starts. */
class FieldText implements FieldSink {
  text = "";
  notesAt = 0;
  textAt = 0;
  factsAt = 0;
  // The pieces are joined once at the end: one flat text instead of a chain of partial ones,
  // which the lower-casing would flatten again.
  private readonly pieces: string[] = [];
  private length = 0;
  private fields = 0;
  private fieldParts = 0;

  private add(piece: string): void {
    this.pieces.push(piece);
    this.length += piece.length;
  }

  part(text: unknown): void {
    if (typeof text !== "string" || text === "") return;
    if (this.fieldParts > 0) this.add(" ");
    this.add(text);
    this.fieldParts += 1;
  }

  end(): void {
    this.fieldParts = 0;
    this.fields += 1;
    if (this.fields === 4) return;
    this.add("\n");
    if (this.fields === 1) this.notesAt = this.length;
    else if (this.fields === 2) this.textAt = this.length;
    else this.factsAt = this.length;
  }

  of(item: VaultItem): this {
    this.pieces.length = 0;
    this.length = 0;
    this.fields = 0;
    writeFields(item, this);
    this.text = this.pieces.join("");
    this.pieces.length = 0;
    return this;
  }
}

const collector = new FieldText();

// Characters without a lower-case form: ASCII other than A to Z, CJK punctuation and characters,
// full-width punctuation and digits. Most texts consist of them only and can be kept as they are,
// which spares converting them through the full Unicode case mapping.
const caseless = /^[\x00-\x40\x5b-\x7f\u3000-\u303f\u3400-\u9fff\uff01-\uff20\uff3b-\uff5e]*$/;

export function lowerCased(text: string): string {
  return caseless.test(text) ? text : text.toLowerCase();
}

export const countOfUses = (item: VaultItem): number =>
  typeof item.useCount === "number" && Number.isFinite(item.useCount) ? item.useCount : 0;

const records = new WeakMap<VaultItem, SearchRecord>();

function recordOf(item: VaultItem): SearchRecord {
  const fields = collector.of(item);
  const all = fields.text;
  const plain = lowerCased(all);
  let { notesAt, textAt, factsAt } = fields;
  if (plain.length !== all.length) {
    // Lower-casing changed the length (as for "İ"): the offsets come from each field lowered on
    // its own. A line break ends a word for the case mapping as the end of a text does, so the
    // fields lower alike either way.
    const notesFrom = notesAt;
    const textFrom = textAt;
    notesAt = lowerCased(all.slice(0, notesFrom - 1)).length + 1;
    textAt = notesAt + lowerCased(all.slice(notesFrom, textFrom - 1)).length + 1;
    factsAt = textAt + lowerCased(all.slice(textFrom, factsAt - 1)).length + 1;
  }
  return new SearchRecord(plain, notesAt, textAt, factsAt, countOfUses(item), item.pinned === true);
}

/** The item's search record, made once per item record. */
export function searchRecordOf(item: VaultItem): SearchRecord {
  let record = records.get(item);
  if (record === undefined) {
    record = recordOf(item);
    records.set(item, record);
  }
  return record;
}

/** The search records of the items, made once per item record. */
export function searchRecordsOf(items: readonly VaultItem[]): SearchRecord[] {
  const result = new Array<SearchRecord>(items.length);
  for (let i = 0; i < items.length; i += 1) result[i] = searchRecordOf(items[i]!);
  return result;
}

const hanPattern = /[\u3400-\u9fff]/;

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
