// Prepares the snippet search over the live snippets while the page is idle, again after each
// change of the items (only new item records cost anything) and once the pinyin dictionary
// arrives.
import { useEffect, useSyncExternalStore } from "react";
import { onPinyinDictionary, pinyinDictionaryLoaded } from "../vault/search/pinyinDictionary";
import {
  PREPARE_SLICE_MS,
  prepareSearchList,
  prepareSearchRecords,
} from "../vault/search/searchPrepare";
import type { VaultItem } from "../vault/types";
import { itemsOfKind } from "../vault/views";
import { runInIdleSlices } from "./idleSlices";

export function useSearchPreparation(items: readonly VaultItem[]): void {
  const pinyinLoaded = useSyncExternalStore(onPinyinDictionary, pinyinDictionaryLoaded);
  useEffect(() => {
    const snippets = itemsOfKind(items, "snippet", "active");
    let next = 0;
    // The mark lets a driver of the page see whether a search ran while this was under way.
    const mark = (state: string) => document.documentElement.setAttribute("data-search", state);
    mark("preparing");
    return runInIdleSlices((timeUp) => {
      if (next < snippets.length) {
        next = prepareSearchRecords(snippets, next, timeUp);
        return false;
      }
      prepareSearchList(snippets);
      mark("prepared");
      return true;
    }, PREPARE_SLICE_MS);
  }, [items, pinyinLoaded]);
}
