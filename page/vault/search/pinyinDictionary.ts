// The pinyin converter carries a dictionary of about 200 kB, so it loads after the start
// screen is up instead of with the page. Until it has arrived, text reads as having no pinyin;
// whoever shows search results listens for its arrival and searches again.
import type { pinyin as convertPinyin } from "pinyin-pro";

export type PinyinConverter = typeof convertPinyin;

let converter: PinyinConverter | undefined;
let loading: Promise<PinyinConverter> | undefined;
const listeners = new Set<() => void>();

/** The converter once it has loaded. */
export function loadedPinyin(): PinyinConverter | undefined {
  return converter;
}

export function pinyinDictionaryLoaded(): boolean {
  return converter !== undefined;
}

/** Calls the listener once the dictionary has arrived; returns the unsubscribe. */
export function onPinyinDictionary(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Loads the converter once; a failed load can be tried again. */
export function loadPinyinDictionary(): Promise<PinyinConverter> {
  loading ??= import("./pinyinConverter").then(
    ({ pinyin }) => {
      converter = pinyin;
      for (const listener of [...listeners]) listener();
      return pinyin;
    },
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}
