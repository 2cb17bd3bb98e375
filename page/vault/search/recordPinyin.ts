// The pinyin of a search record's fields held as one text, built ahead of the search: a keystroke
// then scans one text per record instead of trying each field. Each field adds its initials, a
// line break, its syllables joined and a line break; a token (letters a to z) hits a field where
// it occurs in its initials, or in its joined syllables at a syllable start. No token holds a
// line break, so no occurrence spans two parts, and as the fields come in falling weight, the
// first hit lies in the field of the highest weight.
import { preparedForms, type PinyinField } from "./pinyin";

/** A field that pinyin matching applies to, with the weight a pinyin hit in it gives. */
export interface WeightedPinyinField extends PinyinField {
  weight: number;
}

export interface RecordPinyin {
  text: string;
  /** 1 at each offset where a hit may start. */
  starts: Uint8Array;
  /** Offset where each field's part ends, and the weight of a hit in it. */
  ends: number[];
  weights: number[];
  /** Bit per letter a to z at which a hit may start. */
  letters: number;
}

/** A field's text and weight, as a worker takes them. */
export interface PinyinFieldText {
  text: string;
  weight: number;
}

export function pinyinField(text: string, weight: number): WeightedPinyinField {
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

const bitOf = (code: number): number => 1 << (code - 97);

export function recordPinyinOf(fields: readonly WeightedPinyinField[]): RecordPinyin {
  // Joined once at the end, so the search scans one flat text from its first keystroke on.
  const parts: string[] = [];
  let length = 0;
  const startAt: number[] = [];
  const ends: number[] = [];
  const weights: number[] = [];
  let letters = 0;
  const add = (part: string) => {
    parts.push(part);
    length += part.length;
  };
  for (const field of fields) {
    const { syllables, initials } = preparedForms(field);
    for (let k = 0; k < initials.length; k += 1) {
      startAt.push(length + k);
      letters |= bitOf(initials.charCodeAt(k));
    }
    add(initials + "\n");
    for (const syllable of syllables) {
      startAt.push(length);
      add(syllable);
    }
    add("\n");
    ends.push(length);
    weights.push(field.weight);
  }
  const starts = new Uint8Array(length);
  for (const at of startAt) starts[at] = 1;
  return { text: parts.join(""), starts, ends, weights, letters };
}

/**
 * The pinyin as a record the search's loop knows: one that came from the worker is rebuilt in
 * the object shape this thread gives its own, so the loop reading them stays monomorphic.
 */
export function sameShapePinyin({
  text,
  starts,
  ends,
  weights,
  letters,
}: RecordPinyin): RecordPinyin {
  return { text, starts, ends, weights, letters };
}

/** The weight of the best field the token hits through pinyin, else 0. */
export function recordPinyinScore(pinyin: RecordPinyin, token: string): number {
  if (!(pinyin.letters & bitOf(token.charCodeAt(0)))) return 0;
  const { text, starts, ends, weights } = pinyin;
  for (let at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
    if (starts[at] !== 1) continue;
    let field = 0;
    while (at >= ends[field]!) field += 1;
    return weights[field]!;
  }
  return 0;
}
