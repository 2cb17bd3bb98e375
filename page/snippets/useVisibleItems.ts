// The visible list, computed again once the pinyin dictionary arrives: a search typed before it
// came found no pinyin hits.
import { useMemo, useSyncExternalStore } from "react";
import { onPinyinDictionary, pinyinDictionaryLoaded } from "../vault/search/pinyinDictionary";
import type { VaultItem } from "../vault/types";
import { visibleItems, type VisibleInputs } from "./visible";

export function useVisibleItems(input: VisibleInputs): VaultItem[] {
  const pinyinLoaded = useSyncExternalStore(onPinyinDictionary, pinyinDictionaryLoaded);
  const { items, kind, view, query, searchAllFolders, englishSearch, productFilter } = input;
  return useMemo(
    () =>
      visibleItems({ items, kind, view, query, searchAllFolders, englishSearch, productFilter }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the flag is no input of its own: its change means the same search now finds more
    [items, kind, view, query, searchAllFolders, englishSearch, productFilter, pinyinLoaded],
  );
}
