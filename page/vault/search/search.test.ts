import { beforeAll, describe, expect, it } from "vitest";
import {
  countByFolder,
  englishWordScore,
  filterNotes,
  highlightRuns,
  pinyinForms,
  pinyinHit,
  rankByEnglishWords,
  rankSnippets,
} from "./search";
import { loadPinyinDictionary } from "./pinyinDictionary";
import type { VaultItem } from "../types";
import { referencePinyinHit } from "../../../tests/fixtures/pinyinReference";

beforeAll(() => loadPinyinDictionary());

const snippet = (id: string, extra: Partial<VaultItem> = {}): VaultItem => ({
  id,
  kind: "snippet",
  label: "",
  secret: "",
  ...extra,
});
const ids = (items: readonly VaultItem[]) => items.map((item) => item.id);

describe("pinyin matching", () => {
  it("converts only text with Chinese characters", () => {
    expect(pinyinForms("报价 v2")).toEqual({ syllables: ["bao", "jia"], initials: "bj" });
    expect(pinyinForms("hello")).toEqual({ syllables: [], initials: "" });
  });

  const title = () => ({ text: "报价", lower: "报价", weight: 3, pinyin: true });
  it.each([
    ["bj", true],
    ["b", true],
    ["baoj", true],
    ["baojia", true],
    ["jia", true],
    ["ji", true],
    ["ao", false],
    ["bjx", false],
    ["baojiax", false],
    ["ia", false],
  ])("%s hits 报价: %s", (token, hit) => {
    expect(pinyinHit(title(), token)).toBe(hit);
  });

  it("agrees with the converter's forms, also around characters of several readings", () => {
    const texts = [
      "银行行长重新还款",
      "重庆快乐音乐",
      "长大的校长还是",
      "报价单发货 A1 确认",
      "的确目的地和谐",
      "䶵女呣〇单于",
      "没有中文",
      "您好谢谢物流快递",
      "询盘接待客户跟进",
    ];
    const tokens = new Set(["ao", "ia", "x", "zz", "hang", "xing", "zhang", "chang", "di", "nv"]);
    for (const text of texts) {
      const { syllables } = pinyinForms(text);
      syllables.forEach((syllable, i) => {
        for (let end = 1; end <= syllable.length; end += 1) tokens.add(syllable.slice(0, end));
        const rest = syllables.slice(i + 1).join("");
        tokens.add(syllable + rest.slice(0, 2));
        tokens.add(
          syllables
            .slice(i, i + 3)
            .map((s) => s[0])
            .join(""),
        );
        tokens.add(syllable.slice(1));
      });
    }
    for (const text of texts) {
      for (const token of tokens) {
        if (!/^[a-z]+$/.test(token)) continue;
        const field = { text, lower: text, weight: 3, pinyin: true };
        expect([text, token, pinyinHit(field, token)]).toEqual([
          text,
          token,
          referencePinyinHit(text, token),
        ]);
      }
    }
  });

  it.each([
    // 物流 reads one way only; how 银行 reads is the converter's choice (yin hang).
    ["物流｜银行", "wl", true],
    ["物流｜银行", "wuliu", true],
    ["物流｜银行", "yh", true],
    ["物流｜银行", "yx", false],
    ["物流｜银行", "lyh", true],
    // Inside a phrase even a character of one reading can read otherwise: e pang gong.
    ["阿房宫", "fg", false],
    ["阿房宫", "gong", true],
  ])("%s hit by %s: %s", (text, token, hit) => {
    expect(pinyinHit({ text }, token)).toBe(hit);
  });

  it("keeps the forms on the field once worked out", () => {
    const field: { text: string; lower: string; weight: number; pinyin: boolean } = title();
    pinyinHit(field, "bj");
    expect(field).toHaveProperty("forms", { syllables: ["bao", "jia"], initials: "bj" });
  });

  it.each([
    ["bj", ["quote"]],
    ["baoj", ["quote"]],
    ["jia", ["quote"]],
    ["ao", []],
    // Tokens with digits or Chinese characters never use pinyin.
    ["bj1", []],
    ["报j", []],
  ])("rankSnippets %j finds %j", (query, expected) => {
    const items = [
      snippet("quote", { label: "报价" }),
      snippet("other", { label: "物流", secret: "ship" }),
    ];
    expect(ids(rankSnippets(items, query))).toEqual(expected);
  });
});

describe("rankSnippets", () => {
  it("returns the items unchanged without tokens", () => {
    const items = [snippet("a"), snippet("b")];
    expect(rankSnippets(items, "   ")).toBe(items);
  });

  it("weighs title over text and puts pinned matches first whatever their score", () => {
    const items = [
      snippet("text", { secret: "price list" }),
      snippet("title", { label: "Price" }),
      snippet("pinnedText", { secret: "the price", pinned: true }),
      snippet("notes", { summary: "price note" }),
      snippet("none", { secret: "nothing" }),
    ];
    expect(ids(rankSnippets(items, "PRICE"))).toEqual(["pinnedText", "title", "notes", "text"]);
  });

  it("needs every token and sums their scores, then orders by use count and list order", () => {
    const items = [
      snippet("a", { label: "hello", secret: "world" }),
      snippet("b", { label: "hello world" }),
      snippet("c", { secret: "hello world", useCount: 2 }),
      snippet("d", { secret: "hello world" }),
      snippet("e", { label: "hello" }),
    ];
    expect(ids(rankSnippets(items, "hello world"))).toEqual(["b", "a", "c", "d"]);
  });

  it("orders by use count also for counts that are not small whole numbers", () => {
    const items = [
      snippet("low", { secret: "x", useCount: 1.5 }),
      snippet("huge", { secret: "x", useCount: 1e300 }),
      snippet("none", { secret: "x" }),
      snippet("two", { secret: "x", useCount: 2 }),
      snippet("alsoNone", { secret: "x", useCount: Number.NaN }),
    ];
    expect(ids(rankSnippets(items, "x"))).toEqual(["huge", "two", "low", "none", "alsoNone"]);
  });

  it("orders by use count also when the counts take too many values for counting", () => {
    // Counts spread over 3,000 values in a scrambled order, a pinned one among them.
    const items = Array.from({ length: 3000 }, (_, i) =>
      snippet("n" + i, { secret: "x", useCount: (i * 7919) % 3000, pinned: i === 5 }),
    );
    const ranked = rankSnippets(items, "x");
    expect(ranked[0]!.id).toBe("n5");
    const rest = ranked.slice(1).map((item) => item.useCount!);
    expect(rest).toEqual([...rest].sort((a, b) => b - a));
    expect(ranked).toHaveLength(3000);
  });

  it.each([
    ["ПРИВЕТ мир", "привет"],
    ["ＡＢＣ报价", "ａｂｃ"],
    ["报价ÉTÉ", "été"],
    ["报价，１２３", "１２３"],
  ])("matches %j case-insensitively by %j", (label, query) => {
    expect(ids(rankSnippets([snippet("a", { label })], query))).toEqual(["a"]);
  });

  it.each(["#1", "1", "#001", "ql-0001"])("finds QL-0001 by %j", (query) => {
    const items = [
      snippet("one", { snippetNumber: "QL-0001" }),
      snippet("two", { snippetNumber: "QL-0022" }),
    ];
    expect(ids(rankSnippets(items, query))).toContain("one");
    if (query !== "1") expect(ids(rankSnippets(items, query))).toEqual(["one"]);
  });

  it("searches folder, stage, scene, product and groups as facts", () => {
    const item = snippet("a", {
      folder: "报价成交",
      snippetMeta: {
        stage: "报价成交",
        scene: "首次询价",
        action: "",
        productGroups: ["灯具"],
        rawProduct: "LED",
        placeholders: [],
        requiredInputs: [],
        usageNote: "核对",
        requiresVerification: false,
      },
    });
    for (const query of ["bjcj", "led", "dengju", "sc", "hedui"]) {
      expect(ids(rankSnippets([item], query))).toEqual(["a"]);
    }
  });
});

describe("typing narrows the search without changing its results", () => {
  const items = [
    snippet("quote", { label: "报价单", secret: "Best price" }),
    snippet("ship", { label: "发货", secret: "We ship by sea", pinned: true }),
    snippet("bank", { label: "银行信息", secret: "bank account", useCount: 3 }),
    snippet("pack", { label: "包装", secret: "packing list" }),
  ];
  const fresh = (list: VaultItem[], query: string) => {
    rankSnippets([], "reset");
    return ids(rankSnippets(list, query));
  };

  it.each([
    [["b", "ba", "bao", "baoj", "bao", "b"]],
    [["b", "b j", "b ji", "bj"]],
    [["s", "sh", "shi", "ship", "shipping"]],
    [["1", "12", "x"]],
  ])("over %j", (queries) => {
    for (const query of queries) {
      const expected = fresh(items, query);
      rankSnippets(items, query.slice(0, -1) || query);
      expect([query, ids(rankSnippets(items, query))]).toEqual([query, expected]);
    }
  });

  it("starts over when the list or the mode changes", () => {
    expect(ids(rankSnippets(items, "b"))).toEqual(fresh(items, "b"));
    const longer = [...items, snippet("late", { label: "报表" })];
    rankSnippets(items, "b");
    expect(ids(rankSnippets(longer, "bb"))).toEqual(fresh(longer, "bb"));
    rankSnippets(items, "b");
    expect(ids(rankSnippets(longer, "b"))).toContain("late");
    rankByEnglishWords(items, "s");
    expect(ids(rankSnippets(items, "sh"))).toEqual(fresh(items, "sh"));
    rankSnippets(items, "b");
    expect(ids(rankByEnglishWords(items, "ba"))).toEqual(["bank"]);
  });
});

describe("English words", () => {
  it.each([
    ["world", 2],
    ["wor", 1],
    ["orld", 0],
    ["hello,", 2],
    ["", 0],
  ])("scores %j in 'hello, world'", (token, score) => {
    expect(englishWordScore("hello, world", token)).toBe(score);
  });

  it("treats Chinese characters as word boundaries and tokens literally", () => {
    expect(englishWordScore("价格price价", "price")).toBe(2);
    expect(englishWordScore("use a+b now", "a+b")).toBe(2);
    expect(englishWordScore("call (x) here", "(x)")).toBe(2);
    expect(englishWordScore("axb", "a.b")).toBe(0);
    expect(englishWordScore("prices, price", "price")).toBe(2);
  });

  it("ranks over the English text only", () => {
    const items = [
      snippet("label", { label: "ship" }),
      snippet("prefix", { secret: "Shipping today" }),
      snippet("word", { secret: "We ship" }),
    ];
    expect(ids(rankByEnglishWords(items, "ship"))).toEqual(["word", "prefix"]);
  });
});

describe("filterNotes", () => {
  it("needs every token in title, remark or summary", () => {
    const items = [
      snippet("a", { kind: "secret", label: "Bank", note: "PIN card" }),
      snippet("b", { kind: "secret", label: "Bank", secret: "card" }),
    ];
    expect(ids(filterNotes(items, "bank card"))).toEqual(["a"]);
  });
});

describe("highlightRuns", () => {
  it.each([
    ["", "a", [{ text: "", hit: false }]],
    ["abc", " ", [{ text: "abc", hit: false }]],
    [
      "Hello hello",
      "HELLO",
      [
        { text: "Hello", hit: true },
        { text: " ", hit: false },
        { text: "hello", hit: true },
      ],
    ],
    [
      "aaaa",
      "aaa",
      [
        { text: "aaa", hit: true },
        { text: "a", hit: false },
      ],
    ],
    [
      "abcd",
      "ab bc",
      [
        { text: "abc", hit: true },
        { text: "d", hit: false },
      ],
    ],
    [
      "<b>报价</b>",
      "报价",
      [
        { text: "<b>", hit: false },
        { text: "报价", hit: true },
        { text: "</b>", hit: false },
      ],
    ],
    [
      // Lower-casing İ gives two code units; the hit must still land on the original text.
      "İstanbul",
      "stan",
      [
        { text: "İ", hit: false },
        { text: "stan", hit: true },
        { text: "bul", hit: false },
      ],
    ],
  ])("cuts %j for %j", (text, query, runs) => {
    expect(highlightRuns(text, query)).toEqual(runs);
    expect(
      highlightRuns(text, query)
        .map((run) => run.text)
        .join(""),
    ).toBe(text);
  });
});

describe("countByFolder", () => {
  it("counts per folder with missing as empty text, whatever the name", () => {
    const counts = countByFolder([
      snippet("a", { folder: "constructor" }),
      snippet("b", { folder: "__proto__" }),
      snippet("c"),
      snippet("d", { folder: "" }),
      snippet("e", { folder: "__proto__" }),
    ]);
    expect([...counts]).toEqual([
      ["constructor", 1],
      ["__proto__", 2],
      ["", 2],
    ]);
  });
});
