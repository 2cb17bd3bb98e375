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
  /** The syllables joined, with a mark at each offset where a syllable starts. */
  syllableIndex?: { joined: string; starts: Uint8Array };
  /** The possible readings of each Chinese character, in text order. */
  readings?: (readonly string[])[];
  /** Bit per letter a to z that starts some reading of some character. */
  initialsMask?: number;
  /** The last token that could not hit; no token that starts with it can hit either. */
  missed?: string;
}

const emptyForms: PinyinForms = Object.freeze({ syllables: [], initials: "" }) as PinyinForms;
const hanPattern = /[\u3400-\u9fff]/;
const hanRuns = /[\u3400-\u9fff]+/g;
const hanChars = /[\u3400-\u9fff]/g;
const syllablePattern = /^[a-zü]+$/;
const textOptions = { toneType: "none", type: "array", nonZh: "removed" } as const;
const charOptions = { toneType: "none", type: "array", multiple: true } as const;

// Other characters split words anyway, so each run of Chinese characters is converted on its own
// and remembered: folder, stage and product words recur across many items.
const runCache = new Map<string, readonly string[]>();
const charCache = new Map<string, readonly string[]>();
const cacheLimit = 50_000;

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
function charReadings(char: string): readonly string[] | undefined {
  const cached = charCache.get(char);
  if (cached) return cached;
  try {
    const readings = pinyin(char, charOptions).map((reading) => reading.toLowerCase());
    const known = [...new Set(readings)].filter((reading) => syllablePattern.test(reading));
    return remember(charCache, char, known);
  } catch {
    return undefined;
  }
}

/** Readings per Chinese character of the text, characters that read as nothing left out. */
function readingsOf(text: string): (readonly string[])[] | undefined {
  const result: (readonly string[])[] = [];
  for (const [char] of text.matchAll(hanChars)) {
    const readings = charReadings(char);
    if (!readings) return undefined;
    if (readings.length > 0) result.push(readings);
  }
  return result;
}

/**
 * Whether the token can hit under some choice of readings: as a run of initials, or as whole
 * syllables followed by a prefix of the next. When it cannot, it cannot under the converter's
 * choice either.
 */
function couldHit(readings: (readonly string[])[], token: string): boolean {
  const viaSyllables = (at: number, from: number): boolean => {
    if (at >= readings.length) return false;
    const rest = token.slice(from);
    return readings[at]!.some(
      (reading) =>
        reading.startsWith(rest) ||
        (rest.startsWith(reading) && viaSyllables(at + 1, from + reading.length)),
    );
  };
  const viaInitials = (at: number): boolean => {
    if (at + token.length > readings.length) return false;
    for (let k = 0; k < token.length; k += 1) {
      if (!readings[at + k]!.some((reading) => reading[0] === token[k])) return false;
    }
    return true;
  };
  for (let at = 0; at < readings.length; at += 1) {
    if (viaInitials(at) || viaSyllables(at, 0)) return true;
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

function indexSyllables(syllables: readonly string[]): { joined: string; starts: Uint8Array } {
  const joined = syllables.join("");
  const starts = new Uint8Array(joined.length);
  let offset = 0;
  for (const syllable of syllables) {
    starts[offset] = 1;
    offset += syllable.length;
  }
  return { joined, starts };
}

/**
 * A token (letters a to z) hits a field through any run of initials, a prefix of one syllable, or
 * whole syllables followed by a prefix of the next; it never starts inside a syllable. The last
 * two cases are the token occurring in the joined syllables at a syllable start.
 */
export function pinyinHit(field: PinyinField, token: string): boolean {
  if (!field.forms) {
    if (field.missed !== undefined && token.startsWith(field.missed)) return false;
    if (field.readings === undefined) {
      field.readings = hanPattern.test(field.text) ? readingsOf(field.text) : [];
      field.initialsMask = maskOf(field.readings);
    }
    const readings = field.readings;
    if (readings && !(field.initialsMask! & letterBit(token))) {
      field.missed = token;
      return false;
    }
    if (readings && !couldHit(readings, token)) {
      field.missed = token;
      return false;
    }
  }
  const forms = formsOfField(field);
  if (forms.initials.includes(token)) return true;
  const { joined, starts } = (field.syllableIndex ??= indexSyllables(forms.syllables));
  for (let at = joined.indexOf(token); at >= 0; at = joined.indexOf(token, at + 1)) {
    if (starts[at] === 1) return true;
  }
  return false;
}
