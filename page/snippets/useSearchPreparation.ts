// Prepares the snippet search over the live snippets while the page is idle, again after each
// change of the items (only new item records cost anything) and once the pinyin dictionary
// arrives; the pinyin is worked out in a worker where one runs.
import { useEffect, useSyncExternalStore } from "react";
import { onPinyinDictionary, pinyinDictionaryLoaded } from "../vault/search/pinyinDictionary";
import { pinyinInWorker } from "../vault/search/pinyinInWorker";
import { PREPARE_SLICE_MS, searchPreparation } from "../vault/search/searchPrepare";
import type { VaultItem } from "../vault/types";
import { itemsOfKind } from "../vault/views";
import { runInIdleSlices } from "./idleSlices";

export function useSearchPreparation(items: readonly VaultItem[]): void {
  const pinyinLoaded = useSyncExternalStore(onPinyinDictionary, pinyinDictionaryLoaded);
  useEffect(() => {
    const snippets = itemsOfKind(items, "snippet", "active");
    const slice = searchPreparation(snippets, pinyinInWorker);
    // The mark lets a driver of the page see whether a search ran while this was under way.
    const mark = (state: string) => document.documentElement.setAttribute("data-search", state);
    mark("preparing");
    return runInIdleSlices((timeUp) => {
      const done = slice(timeUp);
      if (done === true) mark("prepared");
      return done;
    }, PREPARE_SLICE_MS);
  }, [items, pinyinLoaded]);
}
