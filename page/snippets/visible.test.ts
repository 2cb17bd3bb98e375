import { describe, expect, it } from "vitest";
import { emptySnippetMeta, type VaultItem } from "../vault/types";
import { ALL_PRODUCTS } from "../vault/views";
import {
  collapsedKeyOf,
  expandedRowId,
  rowReorderBlock,
  selectedIndexOf,
  visibleItems,
  type ExpandedInputs,
  type VisibleInputs,
} from "./visible";

const snippet = (id: string, extra: Partial<VaultItem> = {}): VaultItem => ({
  id,
  kind: "snippet",
  label: id,
  secret: "text " + id,
  folder: "询盘接待",
  ...extra,
});

const items: VaultItem[] = [
  snippet("a"),
  snippet("b", { pinned: true, folder: "报价成交" }),
  snippet("c", { lastUsedAt: 10 }),
  snippet("d", { lastUsedAt: 30, folder: "报价成交" }),
  snippet("e", { deletedAt: 5 }),
  snippet("f", { snippetMeta: { ...emptySnippetMeta(), productGroups: ["睫毛"] } }),
  { id: "n1", kind: "secret", label: "Office wifi", secret: "x", note: "second floor" },
  { id: "n2", kind: "secret", label: "Parking", secret: "y", pinned: true },
];

const base: VisibleInputs = {
  items,
  kind: "snippet",
  view: "all",
  query: "",
  searchAllFolders: false,
  englishSearch: false,
  productFilter: ALL_PRODUCTS,
};
const ids = (input: Partial<VisibleInputs>) =>
  visibleItems({ ...base, ...input }).map((entry) => entry.id);

describe("visible items", () => {
  it.each<[string, Partial<VisibleInputs>, string[]]>([
    ["all: pinned first, then vault order", {}, ["b", "a", "c", "d", "f"]],
    ["trash", { view: "trash" }, ["e"]],
    ["pinned", { view: "pinned" }, ["b"]],
    ["recent: newest use first", { view: "recent" }, ["d", "c"]],
    ["a folder", { view: "folder:报价成交" }, ["b", "d"]],
    ["product filter", { productFilter: "睫毛" }, ["f"]],
    ["product filter is ignored in the trash", { view: "trash", productFilter: "睫毛" }, ["e"]],
    ["a search inside a folder", { view: "folder:报价成交", query: "text" }, ["b", "d"]],
    [
      "a search over all folders",
      { view: "folder:报价成交", query: "text a", searchAllFolders: true },
      ["a"],
    ],
    [
      "notes: every term in title, note or summary",
      { kind: "secret", query: "wifi FLOOR" },
      ["n1"],
    ],
    ["notes without query: pinned first", { kind: "secret" }, ["n2", "n1"]],
  ])("%s", (_name, input, expected) => {
    expect(ids(input)).toEqual(expected);
  });

  it("keeps the trash when searching all folders", () => {
    expect(ids({ view: "trash", query: "text", searchAllFolders: true })).toEqual(["e"]);
  });
});

describe("selection and the expanded row", () => {
  const visible = visibleItems(base);
  const expandedBase: ExpandedInputs = {
    visible,
    openCard: "",
    cursor: 0,
    collapsedKey: "",
    view: "all",
    kind: "snippet",
    query: "",
    bulkMode: false,
  };

  it("selects the open card when listed, else the clamped cursor", () => {
    expect(selectedIndexOf(visible, "c", 0)).toBe(2);
    expect(selectedIndexOf(visible, "gone", 99)).toBe(visible.length - 1);
    expect(selectedIndexOf([], "", 3)).toBe(0);
  });

  it.each<[string, Partial<ExpandedInputs>, string]>([
    ["nothing without query or open card", {}, ""],
    ["the open card", { openCard: "d" }, "d"],
    ["the selected row of a search", { query: "text", cursor: 1 }, "a"],
    [
      "not the row the user collapsed under these conditions",
      { query: "text", cursor: 1, collapsedKey: collapsedKeyOf(1, "all", "snippet", "text") },
      "",
    ],
    ["nothing in bulk mode", { openCard: "d", bulkMode: true }, ""],
  ])("expands %s", (_name, input, expected) => {
    expect(expandedRowId({ ...expandedBase, ...input })).toBe(expected);
  });
});

describe("row reordering", () => {
  it.each<[string, Parameters<typeof rowReorderBlock>, string]>([
    ["allowed in a folder", ["folder:x", "", false, false], ""],
    ["blocked by a search", ["all", "a", false, false], "search"],
    ["blocked in the trash", ["trash", "", false, false], "trash"],
    ["blocked in recent", ["recent", "", false, false], "recent"],
    ["blocked by a dialog", ["all", "", false, true], "dialog"],
  ])("%s", (_name, args, expected) => {
    expect(rowReorderBlock(...args)).toBe(expected);
  });
});
