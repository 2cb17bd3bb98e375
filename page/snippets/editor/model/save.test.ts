import { describe, expect, it } from "vitest";
import type { SnippetMeta, VaultItem } from "../../../vault/types";
import {
  beginSave,
  createEditorDraft,
  setDraftSummary,
  textToCopyAfterSave,
  type EditorDraft,
} from "./draft";
import { applyEditorSave, buildSavePayload } from "./save";

const deps = {
  productGroupsOf: (product: string) => (product.includes("睫毛") ? ["睫毛"] : ["通用"]),
};
const stages = ["询盘接待", "产品样品", "报价成交", "定制生产", "客户跟进", "物流清关", "售后争议"];

const importedMeta: SnippetMeta = {
  stage: "报价成交",
  scene: "old scene",
  action: "old action",
  productGroups: [],
  rawProduct: "",
  chineseText: "",
  placeholders: [],
  requiredInputs: ["单号"],
  usageNote: "",
  requiresVerification: true,
  sourceRow: 7,
};

function edit(
  item: VaultItem | undefined,
  changes: Partial<EditorDraft>,
  kind = item?.kind ?? "snippet",
) {
  const draft = { ...createEditorDraft({ item, kind, folders: stages }), ...changes };
  return buildSavePayload(draft, item, deps);
}

describe("editor save payload", () => {
  it("makes snippet data for a new snippet only when it has blocks or a Chinese text", () => {
    expect(edit(undefined, { title: " Hi ", text: "Hello there", summary: " s " })).toEqual({
      label: "Hi",
      secret: "Hello there",
      note: "",
      color: "#ffcfa8",
      kind: "snippet",
      folder: "询盘接待",
      summary: "s",
    });
    expect(
      edit(undefined, { title: "Hi", text: "Dear [ Name ]", chineseText: "亲爱的 [name] [姓名]" })
        .snippetMeta,
    ).toEqual({
      stage: "询盘接待",
      scene: "Hi",
      action: "",
      productGroups: [],
      rawProduct: "",
      chineseText: "亲爱的 [name] [姓名]",
      placeholders: ["Name", "姓名"],
      requiredInputs: [],
      usageNote: "",
      requiresVerification: false,
    });
  });

  it("rewrites existing snippet data and keeps its other fields", () => {
    const item: VaultItem = {
      id: "a",
      kind: "snippet",
      label: "Quote",
      secret: "Price [Price]",
      note: " kept as is ",
      color: "#123456",
      folder: "报价成交",
      snippetMeta: importedMeta,
    };
    const payload = edit(item, {
      title: " New scene ",
      summary: ` ${"长".repeat(50)} `,
      product: " 睫毛 ",
      usageNote: " check ",
      chineseText: " 价格 [价格] ",
    });
    expect(payload).toMatchObject({
      note: " kept as is ",
      color: "#123456",
      folder: "报价成交",
      summary: "长".repeat(50),
    });
    expect(payload.snippetMeta).toEqual({
      ...importedMeta,
      stage: "报价成交",
      scene: "New scene",
      action: "长".repeat(50),
      productGroups: ["睫毛"],
      rawProduct: "睫毛",
      chineseText: " 价格 [价格] ",
      placeholders: ["Price", "价格"],
      usageNote: "check",
    });
  });

  it("cuts the tip of a snippet without data and a note's remark by code points", () => {
    expect(edit(undefined, { title: "t", text: "x", summary: ` ${"😀".repeat(45)}` }).summary).toBe(
      "😀".repeat(40),
    );
    const note: VaultItem = {
      id: "n",
      label: "Addr",
      secret: "Road 1",
      note: ` ${"备".repeat(130)} `,
      summary: "tip",
    };
    expect(edit(note, { folder: " 私人 " })).toEqual({
      label: "Addr",
      secret: "Road 1",
      note: "备".repeat(120),
      color: "#ffb02e",
      kind: "secret",
      folder: "私人",
      summary: "",
    });
  });

  it("keeps the tip to 40 code points while typing only without snippet data", () => {
    const plain = createEditorDraft({ kind: "snippet", folders: stages });
    expect(setDraftSummary(plain, "a".repeat(45)).summary).toBe("a".repeat(40));
    const structured = { ...plain, hasSnippetData: true };
    expect(setDraftSummary(structured, "a".repeat(45)).summary).toBe("a".repeat(45));
  });
});

describe("editor submit", () => {
  const base = createEditorDraft({ kind: "secret", folders: [] });

  it.each([
    ["blank title", { title: "  ", text: "x" }, false],
    ["empty text", { title: "t", text: "" }, false],
    ["text of spaces", { title: "t", text: "   " }, true],
    ["while saving", { title: "t", text: "x", saving: true }, false],
  ])("%s", (_, changes, starts) => {
    expect(beginSave({ ...base, ...changes }, false) !== null).toBe(starts);
  });

  it("copies the typed text after saving only for items without snippet data", () => {
    const draft = beginSave({ ...base, title: "t", text: "Hi [Name]" }, true);
    expect(draft && textToCopyAfterSave(draft)).toBe("Hi [Name]");
    expect(textToCopyAfterSave({ ...draft!, hasSnippetData: true })).toBeNull();
    expect(textToCopyAfterSave(beginSave({ ...base, title: "t", text: "x" }, false)!)).toBeNull();
  });
});

describe("applyEditorSave", () => {
  const payload = buildSavePayload(
    { ...createEditorDraft({ kind: "secret", folders: [] }), title: "T", text: "new text" },
    undefined,
    deps,
  );

  it("puts a new item first with its id and times", () => {
    const old: VaultItem = { id: "o", label: "o", secret: "o" };
    const { items, created } = applyEditorSave([old], payload, null, 1000, () => "uuid-1");
    expect(created).toBe(true);
    expect(items).toEqual([{ id: "uuid-1", ...payload, createdAt: 1000, updatedAt: 1000 }, old]);
  });

  it("merges an edit, drops the two-part form and stale snippet data", () => {
    const old: VaultItem = {
      id: "o",
      label: "o",
      secret: "a\nb",
      secretSegments: ["a", "b"],
      snippetMeta: importedMeta,
      createdAt: 5,
      useCount: 3,
    };
    const { items, item, created } = applyEditorSave([old], payload, "o", 2000, () => "unused");
    expect(created).toBe(false);
    expect(items).toEqual([item]);
    expect(item).toEqual({ id: "o", ...payload, createdAt: 5, useCount: 3, updatedAt: 2000 });
    expect(() => applyEditorSave([], payload, "o", 1, () => "x")).toThrow();
  });
});
