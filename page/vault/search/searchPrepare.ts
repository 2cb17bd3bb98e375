// Builds what the snippet search reads ahead of the first keystroke, a slice at a time: each
// item's search record with the text Latin-1 tokens scan and, once the dictionary is there, the
// pinyin of its fields. Records are kept per item record, so after an edit only the items it
// touched are built again. Last, in a slice of its own, the list the search runs over when it
// spans every snippet.
import { pinyinDictionaryLoaded } from "./pinyinDictionary";
import { recordPinyinOf } from "./recordPinyin";
import { searchListOf } from "./searchList";
import { pinyinFieldsOf, searchRecordOf } from "./searchRecords";
import type { VaultItem } from "../types";

/** How long one slice may run; a frame is 16 ms. */
export const PREPARE_SLICE_MS = 8;

/**
 * Prepares the items from `from` on, at least one, until `timeUp` holds; returns where to go on,
 * the number of items once all are ready.
 */
export function prepareSearchRecords(
  items: readonly VaultItem[],
  from: number,
  timeUp: () => boolean,
): number {
  const withPinyin = pinyinDictionaryLoaded();
  for (let i = from; i < items.length; i += 1) {
    if (i > from && timeUp()) return i;
    const record = searchRecordOf(items[i]!);
    record.prepareNarrow();
    if (withPinyin && record.pinyin === undefined) {
      record.pinyin = recordPinyinOf(pinyinFieldsOf(record));
      // The search reads the record's pinyin from now on, not the fields'.
      record.pinyinFields = undefined;
    }
  }
  return items.length;
}

/** Builds the search's list of these items, which holds their records in the order given. */
export function prepareSearchList(items: readonly VaultItem[]): void {
  searchListOf(items);
}
