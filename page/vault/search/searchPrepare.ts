// Builds what the snippet search reads ahead of the first keystroke, a slice at a time: each
// item's search record with the text Latin-1 tokens scan and, once the dictionary is there, the
// pinyin of its fields. Records are kept per item record, so after an edit only the items it
// touched are built again. Last, in a slice of its own, the list the search runs over when it
// spans every snippet.
import { pinyinDictionaryLoaded } from "./pinyinDictionary";
import type { PinyinWorker } from "./pinyinInWorker";
import { recordPinyinOf, sameShapePinyin, type PinyinFieldText } from "./recordPinyin";
import type { RecordPinyin } from "./recordPinyin";
import { searchListOf } from "./searchList";
import { pinyinFieldsOf, searchRecordOf, type SearchRecord } from "./searchRecords";
import type { VaultItem } from "../types";

/** How long one slice may run; a frame is 16 ms. */
export const PREPARE_SLICE_MS = 8;

/** Records whose pinyin one request to the worker carries. */
const PINYIN_BATCH = 250;

function setPinyin(record: SearchRecord, pinyin: RecordPinyin): void {
  record.pinyin = pinyin;
  // The search reads the record's pinyin from now on, not the fields'.
  record.pinyinFields = undefined;
}

/**
 * Prepares the items from `from` on, at least one, until `timeUp` holds; returns where to go on,
 * the number of items once all are ready. With `withPinyin`, each record's pinyin is worked out
 * here too.
 */
export function prepareSearchRecords(
  items: readonly VaultItem[],
  from: number,
  timeUp: () => boolean,
  withPinyin: boolean = pinyinDictionaryLoaded(),
): number {
  for (let i = from; i < items.length; i += 1) {
    if (i > from && timeUp()) return i;
    const record = searchRecordOf(items[i]!);
    record.prepareNarrow();
    if (withPinyin && record.pinyin === undefined) {
      setPinyin(record, recordPinyinOf(pinyinFieldsOf(record)));
    }
  }
  return items.length;
}

/** Builds the search's list of these items, which holds their records in the order given. */
export function prepareSearchList(items: readonly VaultItem[]): void {
  searchListOf(items);
}

/** One slice of a preparation: true once all is ready, else false, or a promise to wait for. */
export type PreparationSlice = (timeUp: () => boolean) => boolean | Promise<void>;

/**
 * The whole preparation over these items, as slices: the records; once the dictionary is there,
 * their pinyin, from the worker where one runs (its slices only hand a batch over and take the
 * answer), else here with the records; last the search list.
 */
export function searchPreparation(
  items: readonly VaultItem[],
  worker: PinyinWorker | null,
): PreparationSlice {
  let next = 0;
  let pinyinNext = 0;
  let remote = worker;
  return (timeUp) => {
    const withPinyin = pinyinDictionaryLoaded();
    if (next < items.length) {
      next = prepareSearchRecords(items, next, timeUp, withPinyin && remote === null);
      return false;
    }
    if (withPinyin && remote !== null && pinyinNext < items.length) {
      const asked: SearchRecord[] = [];
      const fields: PinyinFieldText[][] = [];
      while (pinyinNext < items.length && asked.length < PINYIN_BATCH) {
        const record = searchRecordOf(items[pinyinNext]!);
        pinyinNext += 1;
        if (record.pinyin !== undefined) continue;
        const own = pinyinFieldsOf(record);
        // Text without Chinese characters has no pinyin to convert.
        if (own.length === 0) setPinyin(record, recordPinyinOf(own));
        else {
          asked.push(record);
          fields.push(own.map(({ text, weight }) => ({ text, weight })));
        }
        if (timeUp()) break;
      }
      if (asked.length === 0) return false;
      return remote(fields).then((pinyin) => {
        if (pinyin === null) {
          // No worker after all: the records' pinyin is worked out here, from the first on.
          remote = null;
          next = 0;
          return;
        }
        asked.forEach((record, i) => {
          if (record.pinyin === undefined) setPinyin(record, sameShapePinyin(pinyin[i]!));
        });
      });
    }
    prepareSearchList(items);
    return true;
  };
}
