import { describe, expect, it } from "vitest";
import {
  createVaultFolder,
  deleteVaultFolder,
  lockedFolderMessage,
  mergeFolderColors,
  mergeFolderList,
  normalizeFolderName,
  renameVaultFolder,
  setVaultFolderColor,
} from "./folders";
import { normalizeVault } from "./document";
import { mapStage, requireStandardStage, standardStages } from "./stages";
import { emptySnippetMeta } from "./types";
import type { VaultData, VaultItem } from "./types";

const emoji30 = "😀".repeat(30);

describe("folder names", () => {
  it.each([
    ["  工作  ", "工作"],
    ["a".repeat(31), "a".repeat(30)],
    [emoji30 + "😀", emoji30],
    ["👍🏽".repeat(16), "👍🏽".repeat(15)],
    ["a".repeat(29) + " b", "a".repeat(29)],
  ])("normalises %j", (name, expected) => {
    const result = normalizeFolderName(name);
    expect(result).toBe(expected);
    expect(Array.from(result).length).toBeLessThanOrEqual(30);
    expect(normalizeFolderName(result)).toBe(result);
  });

  it("merges names that become equal after trimming and cutting", () => {
    expect(mergeFolderList([emoji30 + "A", " " + emoji30 + "B ", 5, ""], ["", "新"])).toEqual([
      emoji30,
      "新",
    ]);
  });
});

describe("stages", () => {
  it.each([
    ["跟进", "客户跟进"],
    ["  售后 ", "售后争议"],
    ["报价成交", "报价成交"],
    ["constructor", ""],
    ["__proto__", ""],
    ["toString", ""],
    ["跟进中", ""],
  ])("maps %j to %j", (name, stage) => {
    expect(mapStage(name)).toBe(stage);
  });

  it("accepts only the seven stages", () => {
    expect(requireStandardStage(" 物流清关 ")).toEqual({ ok: true, stage: "物流清关" });
    expect(requireStandardStage("物流")).toEqual({
      ok: false,
      error:
        "话术目录只能使用标准目录：询盘接待、产品样品、报价成交、定制生产、客户跟进、物流清关、售后争议",
    });
  });
});

const vault = (): VaultData =>
  normalizeVault({
    items: [
      {
        id: "s1",
        kind: "snippet",
        label: "",
        secret: "",
        folder: "我的",
        snippetMeta: { ...emptySnippetMeta(), stage: "我的" },
      },
      { id: "s2", kind: "snippet", label: "", secret: "", folder: "我的", deletedAt: 9 },
      { id: "n1", kind: "secret", label: "", secret: "", folder: "工作" },
      { id: "n2", label: "", secret: "", folder: "工作", deletedAt: 3 },
      { id: "n3", label: "", secret: "", folder: "家" },
    ] satisfies VaultItem[],
    folders: { secret: ["工作", "家", "空"], snippet: [...standardStages, "我的", "空"] },
    folderColors: { secret: { 工作: "#aa0000" }, snippet: { 我的: "#00aa00" } },
  });

describe("renameVaultFolder", () => {
  it("renames in place and moves items, stages and colour with the name", () => {
    const { data, error } = renameVaultFolder(vault(), "snippet", "我的", " 新名 ");
    expect(error).toBeUndefined();
    expect(data.folders.snippet.slice(7)).toEqual(["新名", "空"]);
    expect(data.items.filter((item) => item.folder === "新名").map((item) => item.id)).toEqual([
      "s1",
      "s2",
    ]);
    expect(data.items[0]!.snippetMeta!.stage).toBe("新名");
    expect(data.items[0]).not.toHaveProperty("updatedAt");
    expect(data.folderColors!.snippet).toEqual({ 新名: "#00aa00" });
    expect(normalizeVault(data)).toEqual(data);
  });

  it.each([
    ["snippet", "不存在", "x", "目录不存在"],
    ["snippet", "报价成交", "x", "标准话术目录不能改名或删除，但可以改颜色"],
    ["snippet", "我的", "   ", "请输入目录名称"],
    ["snippet", "我的", "询盘接待", "已有同名目录"],
    ["secret", "工作", " 家", "已有同名目录"],
  ] as const)("refuses %s %s to %j with %s", (kind, from, to, message) => {
    const before = vault();
    const { data, error } = renameVaultFolder(before, kind, from, to);
    expect(error).toBe(message);
    expect(data).toBe(before);
  });

  it("treats a rename to the same normalised name as no change", () => {
    const before = vault();
    expect(renameVaultFolder(before, "secret", "工作", " 工作 ")).toEqual({ data: before });
  });
});

describe("deleteVaultFolder", () => {
  it("refuses a snippet folder that still holds items, trashed ones counted", () => {
    const before = vault();
    expect(deleteVaultFolder(before, "snippet", "我的")).toEqual({
      data: before,
      moved: 0,
      error: "目录里还有 2 条话术，请先移走再删除",
    });
    expect(deleteVaultFolder(before, "snippet", "售后争议").error).toBe(
      lockedFolderMessage("snippet", "售后争议"),
    );
  });

  it("unfiles the items of a notes folder and drops its colour", () => {
    const { data, moved, error } = deleteVaultFolder(vault(), "secret", "工作");
    expect(error).toBeUndefined();
    expect(moved).toBe(2);
    expect(data.folders.secret).toEqual(["家", "空"]);
    expect(data.items.filter((item) => item.folder === "").map((item) => item.id)).toEqual([
      "n1",
      "n2",
    ]);
    expect(data.folderColors).toEqual({ secret: {}, snippet: { 我的: "#00aa00" } });
  });

  it("removes an empty snippet folder", () => {
    const { data, moved } = deleteVaultFolder(vault(), "snippet", "空");
    expect(moved).toBe(0);
    expect(data.folders.snippet).toEqual([...standardStages, "我的"]);
  });
});

describe("folder colours", () => {
  it.each<[unknown, string | undefined]>([
    ["#ABCDEF", "#abcdef"],
    ["#abc", undefined],
    ["red", undefined],
    [undefined, undefined],
  ])("setVaultFolderColor with %j stores %j", (color, stored) => {
    const data = setVaultFolderColor(vault(), "secret", "家", color);
    expect(data.folderColors!.secret["家"]).toBe(stored);
  });

  it("clears a chosen colour and omits the field when none is left", () => {
    let data = setVaultFolderColor(vault(), "secret", "工作", null);
    data = setVaultFolderColor(data, "snippet", "我的", "");
    expect(data).not.toHaveProperty("folderColors");
  });

  it("leaves the document alone for a folder that does not exist", () => {
    const before = vault();
    expect(setVaultFolderColor(before, "secret", "无", "#123456")).toBe(before);
  });

  it("keeps colours for folders named like object members", () => {
    const data = normalizeVault({ items: [], folders: { secret: ["__proto__", "constructor"] } });
    const colored = setVaultFolderColor(
      setVaultFolderColor(data, "secret", "__proto__", "#111111"),
      "secret",
      "constructor",
      "#222222",
    );
    expect(Object.entries(colored.folderColors!.secret)).toEqual([
      ["__proto__", "#111111"],
      ["constructor", "#222222"],
    ]);
    expect(normalizeVault(JSON.parse(JSON.stringify(colored)))).toEqual(colored);
  });

  it("merges with existing entries winning", () => {
    expect(mergeFolderColors(undefined, undefined)).toBeUndefined();
    expect(
      mergeFolderColors(
        { secret: { a: "#111111" }, snippet: {} },
        { secret: { a: "#222222", b: "#333333" }, snippet: { c: "#444444" } },
      ),
    ).toEqual({ secret: { a: "#111111", b: "#333333" }, snippet: { c: "#444444" } });
  });
});

describe("createVaultFolder", () => {
  const folders = { secret: ["工作"], snippet: [...standardStages] };
  it.each([
    ["secret", "  ", { folder: "", created: false }],
    ["secret", " 工作", { folder: "工作", created: false }],
    ["secret", "新", { folder: "新", created: true }],
    ["snippet", "报价成交", { folder: "报价成交", created: false }],
  ] as const)("%s %j", (kind, name, expected) => {
    const result = createVaultFolder(folders, kind, name);
    expect({ folder: result.folder, created: result.created }).toEqual(expected);
    if (!expected.created) expect(result.folders).toBe(folders);
  });

  it("appends after the stages", () => {
    expect(createVaultFolder(folders, "snippet", "我的").folders.snippet).toEqual([
      ...standardStages,
      "我的",
    ]);
  });
});
