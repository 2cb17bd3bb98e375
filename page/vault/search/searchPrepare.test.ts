import { describe, expect, it } from "vitest";
import { loadPinyinDictionary } from "./pinyinDictionary";
import { rankSnippets } from "./search";
import { pinyinField, recordPinyinOf, type PinyinFieldText } from "./recordPinyin";
import { prepareSearchRecords, searchPreparation, type PreparationSlice } from "./searchPrepare";
import { searchRecordOf } from "./searchRecords";
import type { VaultItem } from "../types";

const ids = (items: readonly VaultItem[]) => items.map((item) => item.id);
const snippet = (id: string, fields: Partial<VaultItem> = {}): VaultItem =>
  Object.assign({ id, kind: "snippet", label: "", secret: "" }, fields);

// Characters of several readings, case mappings that change length, pinned and used items.
const vault = (): VaultItem[] => [
  snippet("quote", { label: "报价单", secret: "Best price", summary: "重新报价" }),
  snippet("bank", { label: "银行信息", secret: "bank account", useCount: 3 }),
  snippet("head", { label: "行长", note: "音乐", folder: "长城", pinned: true }),
  snippet("city", { label: "İstanbul 发货", secret: "ship by sea", snippetNumber: "QL-0007" }),
  snippet("pack", {
    label: "包装",
    secret: "packing list",
    snippetMeta: {
      stage: "物流清关",
      scene: "目的地",
      action: "的确",
      chineseText: "还款",
      usageNote: "单于",
      rawProduct: "灯具 LED",
      productGroups: ["灯具"],
      placeholders: [],
      requiredInputs: [],
      requiresVerification: false,
    },
  }),
  snippet("plain", { label: "Shipping cost", secret: "ΟΔΟΣ été ＡＢＣ" }),
];
const queries = ["bjd", "bao jia", "hang", "xing", "zhang", "chang", "yue", "le", "qu", "dd"];
const keystrokes = queries.flatMap((q) => Array.from(q, (_, end) => q.slice(0, end + 1)));
keystrokes.push("#7", "istanbul", "ship", "οδος", "ＡＢＣ", "b 1");

const prepareAll = (items: readonly VaultItem[]) => prepareSearchRecords(items, 0, () => false);
// The same items as new records, which nothing has prepared: the search works them out itself.
const unprepared = (items: VaultItem[], query: string) =>
  ids(rankSnippets(structuredClone(items), query));

function expectSameRanking(items: VaultItem[]) {
  for (const query of keystrokes) {
    expect([query, ids(rankSnippets(items, query))]).toEqual([query, unprepared(items, query)]);
  }
}

describe("search over prepared records", () => {
  it("ranks as without preparation, before the dictionary arrives and after", async () => {
    const items = vault();
    prepareAll(items);
    expectSameRanking(items);
    await loadPinyinDictionary();
    expect(ids(rankSnippets(items, "bj"))).toEqual(["quote"]);
    prepareAll(items);
    expectSameRanking(items);
  });

  it("ranks alike while the preparation is only part done", () => {
    const items = vault();
    // A slice whose time is always up prepares one item.
    let next = 0;
    while (next < items.length) {
      next = prepareSearchRecords(items, next, () => true);
      expectSameRanking(items);
    }
  });

  it("after edits builds only the edited records again and finds the edited text", () => {
    let items = vault();
    prepareAll(items);
    const before = items.map(searchRecordOf);
    const edits: [number, Partial<VaultItem>][] = [
      [0, { label: "样品" }],
      [2, { pinned: false, useCount: 9 }],
      [5, { label: "长城 Shipping" }],
    ];
    for (const [at, change] of edits) {
      items = items.map((item, i) => (i === at ? { ...item, ...change } : item));
      prepareAll(items);
      expectSameRanking(items);
    }
    const edited = new Set(edits.map(([at]) => at));
    items.forEach((item, i) => {
      expect([item.id, searchRecordOf(item) === before[i]]).toEqual([item.id, !edited.has(i)]);
    });
    expect(ids(rankSnippets(items, "yp"))).toEqual(["quote"]);
    expect(ids(rankSnippets(items, "bjd"))).toEqual([]);
    // "account" holds cc (10), the new title's initials (3) outweigh the facts of the record no
    // longer pinned (1).
    expect(ids(rankSnippets(items, "cc"))).toEqual(["bank", "plain", "head"]);
  });

  describe("with a worker for the pinyin", () => {
    let asked = 0;
    // As the worker answers: a copy made by structured cloning, a turn later.
    const inProcess = async (records: PinyinFieldText[][]) => {
      asked += records.length;
      return structuredClone(
        records.map((fields) =>
          recordPinyinOf(fields.map(({ text, weight }) => pinyinField(text, weight))),
        ),
      );
    };
    const failing = () => Promise.resolve(null);

    async function runAll(slice: PreparationSlice, between: () => void): Promise<number> {
      let slices = 0;
      for (;;) {
        slices += 1;
        // A slice whose time is always up.
        const done = slice(() => true);
        if (done === true) return slices;
        if (done !== false) await done;
        between();
      }
    }

    it("ranks alike while its answers come in, and gives every record its pinyin", async () => {
      await loadPinyinDictionary();
      for (const worker of [inProcess, failing]) {
        const items = structuredClone(vault());
        await runAll(searchPreparation(items, worker), () => expectSameRanking(items));
        expectSameRanking(items);
        const withoutPinyin = items.filter((item) => searchRecordOf(item).pinyin === undefined);
        expect(ids(withoutPinyin)).toEqual([]);
      }
      // Every record with Chinese text, and only those, went to the worker.
      expect(asked).toBe(5);
    });
  });
});
