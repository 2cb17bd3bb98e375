// Matching Latin letters against the pinyin of Chinese text. Converting a text costs far more
// than a plain text search, so a field is converted only when a token could hit it at all, which
// the readings of its single characters tell cheaply.
import { loadedPinyin } from "./pinyinDictionary";

interface ArrayOptions {
  toneType: "none";
  type: "array";
  nonZh?: "removed";
  multiple?: boolean;
}

// The converter loads after the start screen; until it has, conversion fails, and a failed
// conversion reads as no pinyin.
function pinyin(text: string, options: ArrayOptions): string[] {
  const convert = loadedPinyin();
  if (!convert) throw new Error("the pinyin dictionary has not loaded yet");
  return convert(text, options);
}

export interface PinyinForms {
  syllables: string[];
  initials: string;
}

/** The pinyin state a search field keeps once a pinyin match was tried on it. */
export interface PinyinField {
  text: string;
  /** Computed the first time a token could hit the field. */
  forms?: PinyinForms;
  /** The forms as one text to search, once worked out. */
  syllableIndex?: SyllableIndex;
  /** The possible readings of each Chinese character, in text order. */
  readings?: (readonly string[])[];
  /** Bit per letter a to z that starts some reading of some character. */
  initialsMask?: number;
  /** The last token that could not hit; no token that starts with it can hit either. */
  missed?: string;
}

/**
 * The initials, a line break and the syllables joined, with a mark at each offset of the joined
 * syllables where a syllable starts, and a bit per letter a to z that is an initial.
 */
export interface SyllableIndex {
  text: string;
  joinedAt: number;
  starts: Uint8Array;
  initials: number;
}

const emptyForms: PinyinForms = Object.freeze({ syllables: [], initials: "" }) as PinyinForms;
const hanPattern = /[\u3400-\u9fff]/;
const hanRuns = /[\u3400-\u9fff]+/g;
const syllablePattern = /^[a-zü]+$/;
const textOptions = { toneType: "none", type: "array", nonZh: "removed" } as const;
const charOptions = { toneType: "none", type: "array", multiple: true } as const;

// Other characters split words anyway, so each run of Chinese characters is converted on its own
// and remembered: folder, stage and product words recur across many items.
const runCache = new Map<string, readonly string[]>();
const cacheLimit = 50_000;
const hanFirst = 0x3400;
const hanLast = 0x9fff;
// The readings of each Chinese character once asked for, by its code unit.
const charTable: (readonly string[] | undefined)[] = new Array(hanLast - hanFirst + 1).fill(
  undefined,
);

function remember<T>(cache: Map<string, T>, key: string, value: T): T {
  if (cache.size >= cacheLimit) cache.clear();
  cache.set(key, value);
  return value;
}

function runSyllables(run: string): readonly string[] {
  const cached = runCache.get(run);
  if (cached) return cached;
  const syllables = pinyin(run, textOptions)
    .map((syllable) => syllable.toLowerCase())
    .filter((syllable) => syllable !== "");
  return remember(runCache, run, syllables);
}

/** Toneless syllables of the Chinese characters of a text, and their initials. */
export function pinyinForms(text: string): PinyinForms {
  if (!hanPattern.test(text)) return emptyForms;
  try {
    const syllables: string[] = [];
    for (const [run] of text.matchAll(hanRuns)) syllables.push(...runSyllables(run));
    return formsOf(syllables);
  } catch {
    return emptyForms;
  }
}

function formsOf(syllables: string[]): PinyinForms {
  return { syllables, initials: syllables.map((syllable) => syllable[0]).join("") };
}

/** Loads the converter's tables ahead of the first search, e.g. while the page is idle. */
export function preparePinyin(): void {
  pinyinForms("拼音");
}

/**
 * Every toneless reading of one character. A character the converter does not know reads as
 * nothing, as it does inside a text. Undefined when the converter fails.
 */
function charReadings(code: number): readonly string[] | undefined {
  const cached = charTable[code - hanFirst];
  if (cached) return cached;
  try {
    const readings = pinyin(String.fromCharCode(code), charOptions).map((reading) =>
      reading.toLowerCase(),
    );
    const known = [...new Set(readings)].filter((reading) => syllablePattern.test(reading));
    charTable[code - hanFirst] = known;
    return known;
  } catch {
    return undefined;
  }
}

const isHan = (code: number): boolean => code >= hanFirst && code <= hanLast;

/** Readings per Chinese character of the text, characters that read as nothing left out. */
function readingsOf(text: string): (readonly string[])[] | undefined {
  const readings: (readonly string[])[] = [];
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (!isHan(code)) continue;
    const options = charReadings(code);
    if (!options) return undefined;
    if (options.length > 0) readings.push(options);
  }
  return readings;
}

/** Whether the token from offset `from` on is a prefix of the reading. */
function restStarts(reading: string, token: string, from: number): boolean {
  if (token.length - from > reading.length) return false;
  for (let k = from; k < token.length; k += 1) {
    if (reading.charCodeAt(k - from) !== token.charCodeAt(k)) return false;
  }
  return true;
}

/** Whole readings from character `at` on spell the token from offset `from`, the last in part. */
function viaSyllables(
  readings: (readonly string[])[],
  token: string,
  at: number,
  from: number,
): boolean {
  if (at >= readings.length) return false;
  for (const reading of readings[at]!) {
    if (restStarts(reading, token, from)) return true;
    if (
      token.startsWith(reading, from) &&
      viaSyllables(readings, token, at + 1, from + reading.length)
    ) {
      return true;
    }
  }
  return false;
}

/** The characters from `at` on start with the token's letters, one each. */
function viaInitials(readings: (readonly string[])[], token: string, at: number): boolean {
  if (at + token.length > readings.length) return false;
  for (let k = 0; k < token.length; k += 1) {
    if (!someStartsWith(readings[at + k]!, token.charCodeAt(k))) return false;
  }
  return true;
}

function someStartsWith(options: readonly string[], letter: number): boolean {
  for (const reading of options) if (reading.charCodeAt(0) === letter) return true;
  return false;
}

/**
 * Whether the token can hit under some choice of readings: as a run of initials, or as whole
 * syllables followed by a prefix of the next. When it cannot, it cannot under the converter's
 * choice either.
 */
function couldHit(readings: (readonly string[])[], token: string): boolean {
  for (let at = 0; at < readings.length; at += 1) {
    if (viaInitials(readings, token, at) || viaSyllables(readings, token, at, 0)) {
      return true;
    }
  }
  return false;
}

/**
 * The field's pinyin forms, worked out once. When every character has a single reading the
 * readings are the syllables; only text with characters of several readings needs the converter,
 * which picks them by their context.
 */
function formsOfField(field: PinyinField): PinyinForms {
  if (field.forms) return field.forms;
  const readings = field.readings;
  field.forms =
    readings && readings.every((options) => options.length === 1)
      ? formsOf(readings.map((options) => options[0]!))
      : pinyinForms(field.text);
  return field.forms;
}

/**
 * The field's pinyin forms as a search would work them out, worked out ahead: the readings first,
 * as the search reads them, so that the forms come out the same.
 */
export function preparedForms(field: PinyinField): PinyinForms {
  readingsOfField(field);
  return formsOfField(field);
}

function readingsOfField(field: PinyinField): (readonly string[])[] | undefined {
  if (field.readings === undefined) {
    field.readings = hanPattern.test(field.text) ? readingsOf(field.text) : [];
    field.initialsMask = maskOf(field.readings);
  }
  return field.readings;
}

function letterBit(token: string): number {
  return 1 << (token.charCodeAt(0) - 97);
}

function maskOf(readings: (readonly string[])[] | undefined): number {
  let mask = 0;
  for (const options of readings ?? []) {
    for (const reading of options) mask |= letterBit(reading);
  }
  return mask;
}

function indexSyllables({ syllables, initials }: PinyinForms): SyllableIndex {
  const joinedAt = initials.length + 1;
  const text = initials + "\n" + syllables.join("");
  const starts = new Uint8Array(text.length - joinedAt);
  let offset = 0;
  for (const syllable of syllables) {
    starts[offset] = 1;
    offset += syllable.length;
  }
  let letters = 0;
  for (let k = 0; k < initials.length; k += 1) letters |= 1 << (initials.charCodeAt(k) - 97);
  return { text, joinedAt, starts, initials: letters };
}

/**
 * A token (letters a to z) hits a field through any run of initials, a prefix of one syllable, or
 * whole syllables followed by a prefix of the next; it never starts inside a syllable. The last
 * two cases are the token occurring in the joined syllables at a syllable start.
 */
export function pinyinHit(field: PinyinField, token: string): boolean {
  if (!field.forms) {
    if (field.missed !== undefined && token.startsWith(field.missed)) return false;
    const readings = readingsOfField(field);
    if (readings && !(field.initialsMask! & letterBit(token))) {
      field.missed = token;
      return false;
    }
    if (readings && !couldHit(readings, token)) {
      field.missed = token;
      return false;
    }
  }
  if (field.syllableIndex === undefined) {
    // Forms just worked out: most hits lie in the initials, which need no index.
    const forms = formsOfField(field);
    if (forms.initials.includes(token)) return true;
    field.syllableIndex = indexSyllables(forms);
  }
  const index = field.syllableIndex;
  // Every hit starts with an initial; one that starts before the line break lies in the initials.
  if (!(index.initials & letterBit(token))) return false;
  const { text, joinedAt, starts } = index;
  for (let at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
    if (at < joinedAt || starts[at - joinedAt] === 1) return true;
  }
  return false;
}
