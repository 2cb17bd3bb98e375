// The dictionary arrives after the first searches: those find what text without pinyin gives,
// and the same search run again once it has arrived finds the pinyin hits too.
import { describe, expect, it, vi } from "vitest";
import {
  loadPinyinDictionary,
  onPinyinDictionary,
  pinyinDictionaryLoaded,
} from "./pinyinDictionary";
import { pinyinForms, rankSnippets } from "./search";
import type { VaultItem } from "../types";

const snippet = (id: string, label: string, secret = ""): VaultItem => ({
  id,
  kind: "snippet",
  label,
  secret,
});
const ids = (items: readonly VaultItem[]) => items.map((item) => item.id);

describe("the pinyin dictionary loading after the start", () => {
  const items = [
    snippet("quote", "报价说明"),
    snippet("bank", "银行账户"),
    snippet("plain", "bj office", "Beijing"),
    snippet("ship", "发货时间"),
  ];

  it("searches without pinyin until it arrives, then the same search finds the pinyin hits", async () => {
    expect(pinyinDictionaryLoaded()).toBe(false);
    expect(pinyinForms("报价")).toEqual({ syllables: [], initials: "" });
    expect(ids(rankSnippets(items, "yh"))).toEqual([]);
    // Typed letter by letter before the arrival: each keystroke narrows the one before.
    for (const query of ["b", "bj"]) expect(ids(rankSnippets(items, query))).toEqual(["plain"]);

    const arrived = vi.fn();
    const stopListening = onPinyinDictionary(arrived);
    const unsubscribed = vi.fn();
    onPinyinDictionary(unsubscribed)();
    const loads = [loadPinyinDictionary(), loadPinyinDictionary()];
    expect(loads[0]).toBe(loads[1]);
    await Promise.all(loads);
    expect(arrived).toHaveBeenCalledTimes(1);
    expect(unsubscribed).not.toHaveBeenCalled();
    stopListening();

    // The same item records, searched before: nothing read without the dictionary stays.
    expect(pinyinDictionaryLoaded()).toBe(true);
    expect(ids(rankSnippets(items, "bj"))).toEqual(["plain", "quote"]);
    expect(ids(rankSnippets(items, "bjs"))).toEqual(["quote"]);
    expect(ids(rankSnippets(items, "yh"))).toEqual(["bank"]);
    expect(pinyinForms("报价")).toEqual({ syllables: ["bao", "jia"], initials: "bj" });
    await loadPinyinDictionary();
    expect(arrived).toHaveBeenCalledTimes(1);
  });
});
