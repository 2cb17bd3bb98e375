import fc from "fast-check";
import { beforeAll, describe, expect, it } from "vitest";
import { displaySnippetNumber, parseSnippetNumber } from "../numbering";
import { loadPinyinDictionary } from "./pinyinDictionary";
import { englishWordScore, rankByEnglishWords, rankSnippets } from "./search";
import type { VaultItem } from "../types";
import { referencePinyinHit } from "../../../tests/fixtures/pinyinReference";

// The ranking written out plainly: four fields per item, the converter's forms of each whole
// field, every token against every field, and one stable sort.
function referenceFields(item: VaultItem) {
  const join = (parts: unknown[]) =>
    parts.filter((part): part is string => typeof part === "string" && part !== "").join(" ");
  const meta = item.snippetMeta;
  const number = parseSnippetNumber(item.snippetNumber);
  return [
    { text: join([item.label]), weight: 3, pinyin: true },
    { text: join([item.summary, item.note, meta?.usageNote]), weight: 2, pinyin: true },
    { text: join([item.secret, meta?.chineseText]), weight: 1, pinyin: false },
    {
      text: join([
        item.snippetNumber,
        item.snippetNumber ? displaySnippetNumber(item.snippetNumber) : "",
        number > 0 ? "#" + number : "",
        item.folder,
        meta?.stage,
        meta?.scene,
        meta?.action,
        meta?.rawProduct,
        (meta?.productGroups ?? []).join(" "),
      ]),
      weight: 1,
      pinyin: true,
    },
  ];
}

const tokensOf = (query: string) => query.trim().toLowerCase().split(/\s+/).filter(Boolean);
const usesOf = (item: VaultItem) =>
  typeof item.useCount === "number" && Number.isFinite(item.useCount) ? item.useCount : 0;

function referenceRank(
  items: VaultItem[],
  query: string,
  score: (item: VaultItem, token: string) => number,
): string[] {
  const tokens = tokensOf(query);
  if (tokens.length === 0) return items.map((item) => item.id);
  return items
    .map((item) => {
      const scores = tokens.map((token) => score(item, token));
      return { item, score: scores.includes(0) ? 0 : scores.reduce((a, b) => a + b, 0) };
    })
    .filter((hit) => hit.score > 0)
    .sort(
      (a, b) =>
        Number(b.item.pinned === true) - Number(a.item.pinned === true) ||
        b.score - a.score ||
        usesOf(b.item) - usesOf(a.item),
    )
    .map((hit) => hit.item.id);
}

const referenceSnippets = (items: VaultItem[], query: string) =>
  referenceRank(items, query, (item, token) => {
    const fields = referenceFields(item);
    for (const field of fields) {
      if (field.text.toLowerCase().includes(token)) return field.weight * 10;
    }
    if (!/^[a-z]+$/.test(token)) return 0;
    for (const field of fields) {
      if (field.pinyin && referencePinyinHit(field.text, token)) return field.weight;
    }
    return 0;
  });

const referenceEnglish = (items: VaultItem[], query: string) =>
  referenceRank(items, query, (item, token) =>
    englishWordScore(typeof item.secret === "string" ? item.secret.toLowerCase() : "", token),
  );

// Words and characters that exercise the matching: several readings, case mappings that change
// length or depend on the word end, full-width forms, digits and separators.
const pieces = [
  "报价",
  "样品",
  "发货",
  "银行",
  "行长",
  "重新",
  "还款",
  "音乐",
  "的确",
  "目的地",
  "单于",
  "长城",
  "折扣",
  "数量",
  "颜色",
  "包装",
  "Best",
  "price",
  "SHIP",
  "bank",
  "İstanbul",
  "ΟΔΟΣ",
  "été",
  "ＡＢＣ",
  "１２",
  "QL-0007",
  "#7",
  "a+b",
  "｜",
  "，",
  " ",
  "\n",
  "x",
  "1",
];
const text = fc.array(fc.constantFrom(...pieces), { maxLength: 6 }).map((parts) => parts.join(""));
const maybe = <T>(arb: fc.Arbitrary<T>) => fc.option(arb, { nil: undefined });

const snippetAt = (index: number) =>
  fc
    .record({
      label: text,
      secret: text,
      summary: maybe(text),
      note: maybe(text),
      folder: maybe(text),
      pinned: maybe(fc.boolean()),
      useCount: maybe(fc.constantFrom(0, 1, 2, 2.5, 7, Number.NaN)),
      snippetNumber: maybe(fc.constantFrom("QL-0007", "QL-0012", "QL-0100", "x-1")),
      meta: maybe(
        fc.record({
          stage: text,
          scene: text,
          chineseText: text,
          usageNote: text,
          product: text,
          group: text,
        }),
      ),
    })
    .map(({ meta, ...fields }): VaultItem => {
      const item: VaultItem = { id: "s" + index, kind: "snippet", ...fields };
      if (meta) {
        item.snippetMeta = {
          stage: meta.stage,
          scene: meta.scene,
          action: "",
          chineseText: meta.chineseText,
          usageNote: meta.usageNote,
          rawProduct: meta.product,
          productGroups: [meta.group],
          placeholders: [],
          requiredInputs: [],
          requiresVerification: false,
        };
      }
      return item;
    });

const vault = fc
  .integer({ min: 0, max: 12 })
  .chain((n) => fc.tuple(...Array.from({ length: n }, (_, i) => snippetAt(i))));

// Queries from the same pieces and from pinyin-like letters, typed one letter at a time.
const letters = fc.constantFrom(
  "b",
  "bao",
  "j",
  "jia",
  "y",
  "h",
  "hang",
  "x",
  "xing",
  "zh",
  "chang",
  "d",
  "di",
  "le",
  "yue",
  "s",
  "shu",
  "ao",
  "ia",
);
const query = fc
  .array(fc.oneof(letters, fc.constantFrom(...pieces)), { minLength: 1, maxLength: 3 })
  .map((parts) => parts.join(""));

const typed = (queries: string[]) =>
  queries.flatMap((whole) =>
    Array.from({ length: whole.length }, (_, end) => whole.slice(0, end + 1)),
  );

const ids = (items: VaultItem[]) => items.map((item) => item.id);

beforeAll(() => loadPinyinDictionary());

describe("the search against a plain reference", () => {
  it("ranks alike while typing, after edits and across both modes", () => {
    fc.assert(
      fc.property(
        vault,
        fc.array(query, { minLength: 1, maxLength: 3 }),
        fc.array(fc.boolean(), { minLength: 1, maxLength: 4 }),
        fc.nat(),
        (items, queries, modes, pick) => {
          let list = [...items];
          modes.forEach((english, round) => {
            const search = (q: string) => {
              const ours = english ? rankByEnglishWords(list, q) : rankSnippets(list, q);
              const reference = english ? referenceEnglish(list, q) : referenceSnippets(list, q);
              expect([english, q, ids(ours)]).toEqual([english, q, reference]);
            };
            const keystrokes = typed(queries);
            keystrokes.forEach(search);
            // The same search again after an edit (a new record, maybe a new hit), and over a
            // fresh array of the same items.
            if (list.length > 0) {
              const at = (pick + round) % list.length;
              const old = list[at]!;
              const edited = {
                ...old,
                label: old.label + pieces[(pick + round) % pieces.length],
                pinned: !old.pinned,
                useCount: round,
              };
              list = list.map((item, i) => (i === at ? edited : item));
            }
            search(keystrokes[keystrokes.length - 1]!);
            list = [...list];
            search(keystrokes[keystrokes.length - 1]!);
          });
        },
      ),
      { numRuns: 150 },
    );
  });
});
