import { describe, expect, it } from "vitest";
import {
  mergeImport,
  migrateItem,
  normalizeVault,
  VaultShapeError,
  vaultSubsetForKind,
} from "./document";
import { standardStages } from "./stages";
import type { VaultData, VaultItem } from "./types";

const snippet = (id: string, extra: Partial<VaultItem> = {}): VaultItem => ({
  id,
  kind: "snippet",
  label: "L" + id,
  secret: "S" + id,
  ...extra,
});
const note = (id: string, extra: Partial<VaultItem> = {}): VaultItem => ({
  id,
  kind: "secret",
  label: "L" + id,
  secret: "S" + id,
  ...extra,
});

describe("normalizeVault", () => {
  it("turns a stored bare item list into a full document", () => {
    const data = normalizeVault([snippet("a"), snippet("b", { folder: "自定义" }), note("n")]);
    expect(data.items.map((item) => item.snippetNumber)).toEqual(["QL-0001", "QL-0002", undefined]);
    expect(data.folders.snippet).toEqual([...standardStages, "自定义"]);
    expect(data.folders.secret).toEqual([]);
    expect(data.nextSnippetNumber).toBe(3);
    expect(data).not.toHaveProperty("folderColors");
    expect(data).not.toHaveProperty("sharedSeen");
  });

  it("gives the empty first-start document for shapes without items", () => {
    for (const value of [undefined, null, 42, "text", {}, { items: "x" }]) {
      expect(normalizeVault(value)).toEqual({
        items: [],
        folders: { secret: [], snippet: [...standardStages] },
        nextSnippetNumber: 1,
      });
    }
  });

  it("refuses an item list holding a non-object", () => {
    expect(() => normalizeVault({ items: [snippet("a"), "oops"] })).toThrow(VaultShapeError);
    expect(() => normalizeVault([null])).toThrow(VaultShapeError);
  });

  it("is stable: normalising a normalised document gives an equal one", () => {
    const once = normalizeVault({
      items: [snippet("a", { folder: " 报价成交 " }), note("n", { folder: "x".repeat(40) + " y" })],
      folders: { secret: ["工作", "  工作 "], snippet: ["我的", "询盘接待"] },
      nextSnippetNumber: 5,
      folderColors: { secret: { 工作: "#ABCDEF", gone: "#123456" }, snippet: { 我的: "red" } },
      sharedSeen: ["c1", "", "c1", 3, "c2"],
    });
    expect(once.folders.secret).toEqual(["工作", "x".repeat(30)]);
    expect(once.folderColors).toEqual({ secret: { 工作: "#ABCDEF" }, snippet: {} });
    expect(once.sharedSeen).toEqual(["c1", "c2"]);
    // Item folder values are left as written.
    expect(once.items[0]!.folder).toBe(" 报价成交 ");
    expect(normalizeVault(once)).toEqual(once);
  });

  it.each([
    ["missing a stage", ["我的", ...standardStages.slice(1)], [...standardStages, "我的"]],
    [
      "holding all seven",
      ["我的", ...standardStages.slice().reverse()],
      ["我的", ...standardStages.slice().reverse()],
    ],
  ])("orders a snippet folder list %s", (_, stored, expected) => {
    expect(normalizeVault({ items: [], folders: { snippet: stored } }).folders.snippet).toEqual(
      expected,
    );
  });

  it("treats folder names such as __proto__ and constructor like any other", () => {
    const data = normalizeVault(
      JSON.parse(
        '{"items":[],"folders":{"secret":["__proto__","constructor"]},' +
          '"folderColors":{"secret":{"__proto__":"#112233","constructor":"#445566","toString":"#778899"}}}',
      ),
    );
    expect(data.folders.secret).toEqual(["__proto__", "constructor"]);
    expect(Object.entries(data.folderColors!.secret)).toEqual([
      ["__proto__", "#112233"],
      ["constructor", "#445566"],
    ]);
    expect(Object.getPrototypeOf(data.folderColors!.secret)).toBe(Object.prototype);
  });
});

describe("migrateItem", () => {
  it("drops the old priority field and rewrites two-part notes", () => {
    const item = note("n", {
      secretSegments: ["user", "pass"],
      snippetMeta: { priority: 3 } as unknown as VaultItem["snippetMeta"],
    });
    const migrated = migrateItem(item);
    expect(migrated.secret).toBe("user\npass");
    expect(migrated.secretSegments).toEqual(["user", "pass"]);
    expect(migrated.snippetMeta).toEqual({});
  });

  it.each<[string, unknown]>([
    ["empty list", []],
    ["three parts", ["a", "b", "c"]],
    ["non-text part", ["a", 1]],
    ["undefined", undefined],
  ])("removes secretSegments holding %s", (_, value) => {
    const migrated = migrateItem({ ...note("n"), secretSegments: value } as VaultItem);
    expect(migrated).not.toHaveProperty("secretSegments");
    expect(migrated.secret).toBe("Sn");
  });

  it("returns an item already in shape as the same record", () => {
    const item = note("n", {
      secretSegments: ["a", "b"],
      secret: "a\nb",
      shared: { id: "x", baseHash: "h" },
    });
    expect(migrateItem(item)).toBe(item);
  });
});

describe("vaultSubsetForKind", () => {
  const data = normalizeVault({
    items: [snippet("s"), note("n", { folder: "工作" })],
    folders: { secret: ["工作"], snippet: [...standardStages, "我的"] },
    nextSnippetNumber: 9,
    folderColors: { secret: { 工作: "#111111" }, snippet: {} },
    sharedSeen: ["c1"],
  });

  it("keeps only the notes with their folders and colours", () => {
    expect(vaultSubsetForKind(data, "secret")).toEqual({
      items: [data.items[1]],
      folders: { secret: ["工作"], snippet: [...standardStages] },
      nextSnippetNumber: 1,
      folderColors: { secret: { 工作: "#111111" }, snippet: {} },
    });
  });

  it("keeps the numbering and the shared marks with the snippets", () => {
    expect(vaultSubsetForKind(data, "snippet")).toEqual({
      items: [data.items[0]],
      folders: { secret: [], snippet: [...standardStages, "我的"] },
      nextSnippetNumber: 10,
      sharedSeen: ["c1"],
    });
  });
});

describe("mergeImport", () => {
  const ids = () => {
    let n = 0;
    return () => "new-" + ++n;
  };

  it("brings back a trashed twin instead of importing a copy, and counts it", () => {
    const current = normalizeVault({ items: [snippet("a", { deletedAt: 100 })] });
    const imported = { items: [snippet("x", { label: "La", secret: "Sa" })] };
    const { data, count } = mergeImport(current, imported, "merge", ids());
    expect(count).toBe(1);
    expect(data.items).toHaveLength(1);
    expect(data.items[0]!.id).toBe("a");
    expect(data.items[0]).not.toHaveProperty("deletedAt");
  });

  it("drops duplicates of present items and of items taken before", () => {
    const current = normalizeVault({
      items: [snippet("a"), note("t", { deletedAt: 5 }), note("t2", { label: "Lt", secret: "St" })],
    });
    const imported = {
      items: [
        snippet("b", { label: "La", secret: "Sa" }),
        note("c", { label: "Lt", secret: "St" }),
        note("d"),
        note("e", { label: "Ld", secret: "Sd" }),
        // Same label and text as a snippet but another kind: not a duplicate.
        note("f", { label: "La", secret: "Sa" }),
      ],
    };
    const { data, count } = mergeImport(current, imported, "merge", ids());
    expect(count).toBe(2);
    expect(data.items.map((item) => item.id)).toEqual(["d", "f", "a", "t", "t2"]);
    expect(data.items.find((item) => item.id === "t")!.deletedAt).toBe(5);
  });

  it("gives colliding ids fresh ones and renumbers colliding numbers", () => {
    const current = normalizeVault({ items: [snippet("a"), snippet("b")] });
    const imported = {
      items: [
        snippet("a", { label: "new1", snippetNumber: "QL-0001" }),
        snippet("z", { label: "new2", snippetNumber: "QL-0007" }),
        snippet("z", { label: "new3" }),
      ],
      nextSnippetNumber: 8,
    };
    const { data, count } = mergeImport(current, imported, "merge", ids());
    expect(count).toBe(3);
    expect(data.items.map((item) => item.id)).toEqual(["new-1", "z", "new-2", "a", "b"]);
    expect(data.items.map((item) => item.snippetNumber)).toEqual([
      "QL-0009",
      "QL-0007",
      "QL-0008",
      "QL-0001",
      "QL-0002",
    ]);
    expect(data.nextSnippetNumber).toBe(10);
  });

  it("merges folders, colours (current wins) and shared marks", () => {
    const current = normalizeVault({
      items: [note("n", { folder: "甲" })],
      folderColors: { secret: { 甲: "#111111" }, snippet: {} },
      sharedSeen: ["c1"],
    });
    const imported = {
      items: [note("m", { folder: "乙" })],
      folders: { secret: ["甲", "乙"] },
      folderColors: { secret: { 甲: "#222222", 乙: "#333333" } },
      sharedSeen: ["c2", "c1"],
    };
    const { data } = mergeImport(current, imported, "merge", ids());
    expect(data.folders.secret).toEqual(["甲", "乙"]);
    expect(data.folderColors!.secret).toEqual({ 甲: "#111111", 乙: "#333333" });
    expect(data.sharedSeen).toEqual(["c1", "c2"]);
  });

  it("replaces the whole vault without a scope", () => {
    const current = normalizeVault({ items: [snippet("a"), note("n")] });
    const { data, count } = mergeImport(current, [note("m")], "replace", ids());
    expect(count).toBe(1);
    expect(data.items.map((item) => item.id)).toEqual(["m"]);
  });

  it("replaces one kind and keeps the other", () => {
    const current: VaultData = normalizeVault({
      items: [snippet("s"), note("n", { folder: "旧" })],
      folderColors: { secret: { 旧: "#111111" }, snippet: { 询盘接待: "#222222" } },
      sharedSeen: ["c1"],
      nextSnippetNumber: 4,
    });
    const imported = {
      items: [note("m", { folder: "新" }), note("s"), snippet("ignored")],
      folderColors: { secret: { 新: "#333333" }, snippet: { 询盘接待: "#444444" } },
      sharedSeen: ["c9"],
      nextSnippetNumber: 50,
    };
    const { data, count } = mergeImport(current, imported, "replace", ids(), "secret");
    expect(count).toBe(2);
    expect(data.items.map((item) => item.id)).toEqual(["m", "new-1", "s"]);
    expect(data.folders.secret).toEqual(["新"]);
    expect(data.folderColors).toEqual({
      secret: { 新: "#333333" },
      snippet: { 询盘接待: "#222222" },
    });
    expect(data.sharedSeen).toEqual(["c1"]);
    // The kept snippet was numbered QL-0004 from the current document's counter.
    expect(data.nextSnippetNumber).toBe(5);
  });
});
