import { describe, expect, it } from "vitest";
import {
  fillPlaceholders,
  fillReadiness,
  initialFillState,
  needsFill,
  textForLanguage,
} from "./fill";
import { matchesProduct } from "../../vault/views";
import type { SnippetMeta, VaultItem } from "../../vault/types";

function meta(overrides: Partial<SnippetMeta> = {}): SnippetMeta {
  return {
    stage: "询盘接待",
    scene: "",
    action: "",
    productGroups: [],
    rawProduct: "",
    chineseText: "",
    placeholders: [],
    requiredInputs: [],
    usageNote: "",
    requiresVerification: false,
    ...overrides,
  };
}

function snippet(secret: string, snippetMeta?: SnippetMeta): VaultItem {
  return { id: "s1", kind: "snippet", label: "t", secret, snippetMeta };
}

describe("fill readiness", () => {
  it.each([
    ["no snippet data", undefined, false],
    ["empty snippet data", meta(), false],
    ["placeholders", meta({ placeholders: ["Name"] }), true],
    ["required inputs", meta({ requiredInputs: ["单号"] }), true],
    ["verification", meta({ requiresVerification: true }), true],
  ])("needsFill with %s", (_, snippetMeta, expected) => {
    expect(needsFill(snippet("x", snippetMeta))).toBe(expected);
  });

  it("checks the placeholders of the chosen language's text", () => {
    const item = snippet("Hi [Name], [Order]", meta({ chineseText: "你好 [姓名]" }));
    expect(fillReadiness(item, { Name: "Ann", Order: " " }, "en")).toEqual({
      ready: false,
      missingPlaceholders: ["Order"],
    });
    expect(fillReadiness(item, {}, "zh")).toEqual({ ready: false, missingPlaceholders: ["姓名"] });
    expect(fillReadiness(snippet("Hi [Name]"), {}, "en").ready).toBe(true);
    expect(textForLanguage(snippet("en text"), "zh")).toBe("");
  });

  it("starts from remembered values, else the built-in default", () => {
    const item = snippet(
      "Hi [Name] [Order] [Tel]",
      meta({ placeholders: ["Name", "Order", "Tel"] }),
    );
    expect(initialFillState(item, { Order: "A-1" })).toEqual({
      itemId: "s1",
      language: "en",
      values: { Name: "Friend", Order: "A-1" },
      remembered: ["Order"],
    });
    expect(initialFillState(item, { Name: "Ann" }, "zh")).toMatchObject({
      language: "zh",
      values: { Name: "Ann" },
      remembered: ["Name"],
    });
  });

  it("matches the product filter by the snippet's groups", () => {
    const grouped = snippet("x", meta({ productGroups: ["睫毛"] }));
    expect(matchesProduct(snippet("x"), "全部产品")).toBe(true);
    expect(matchesProduct(grouped, "睫毛")).toBe(true);
    expect(matchesProduct(grouped, "通用")).toBe(false);
    expect(matchesProduct(snippet("x"), "睫毛")).toBe(false);
  });
});

describe("fillPlaceholders", () => {
  it("replaces the whole block, spaces and brackets included, with the trimmed value", () => {
    expect(fillPlaceholders("Hi [ Name ], bye [Name].", { Name: "  Ann " })).toEqual({
      text: "Hi Ann, bye Ann.",
      missing: [],
    });
  });

  it("lists blank names as missing and leaves their blocks", () => {
    expect(fillPlaceholders("[A] [B] [C]", { A: "1", B: "   " })).toEqual({
      text: "1 [B] [C]",
      missing: ["B", "C"],
    });
  });

  it("inserts values literally and never fills them again", () => {
    const result = fillPlaceholders("[A] then [B]", { A: "[B] $& $1 $$", B: "b" });
    expect(result.text).toBe("[B] $& $1 $$ then b");
  });

  it("fills a case variant from its own value, else from the listed name", () => {
    expect(fillPlaceholders("[Name] [name]", { Name: "Ann" }).text).toBe("Ann Ann");
    expect(fillPlaceholders("[Name] [name]", { Name: "Ann", name: "Bo" }).text).toBe("Ann Bo");
  });

  it("treats names like object members as plain names", () => {
    expect(fillPlaceholders("[constructor] [__proto__]", {})).toEqual({
      text: "[constructor] [__proto__]",
      missing: ["constructor", "__proto__"],
    });
  });
});
