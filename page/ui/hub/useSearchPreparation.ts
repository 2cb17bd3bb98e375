// Prepares the snippet search over the live snippets while the page is idle, again after each
// change of the items (only new item records cost anything) and once the pinyin dictionary
// arrives.
import { useEffect, useSyncExternalStore } from "react";
import { onPinyinDictionary, pinyinDictionaryLoaded } from "../../vault/pinyinDictionary";
import { PREPARE_SLICE_MS, prepareSearchRecords } from "../../vault/searchPrepare";
import type { VaultItem } from "../../vault/types";
import { itemsOfKind } from "../../vault/views";
import { runInIdleSlices } from "./idleSlices";

export function useSearchPreparation(items: readonly VaultItem[]): void {
  const pinyinLoaded = useSyncExternalStore(onPinyinDictionary, pinyinDictionaryLoaded);
  useEffect(() => {
    const snippets = itemsOfKind(items, "snippet", "active");
    let next = 0;
    return runInIdleSlices((timeUp) => {
      next = prepareSearchRecords(snippets, next, timeUp);
      return next >= snippets.length;
    }, PREPARE_SLICE_MS);
  }, [items, pinyinLoaded]);
}
