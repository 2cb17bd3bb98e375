import { describe, expect, it } from "vitest";
import { buildVault } from "../vault/document";
import type { VaultItem } from "../vault/types";
import { addSnippetFolder, snippetFolderGroup } from "./useSnippetFolderSettings";

describe("phrase folders in the folder manager", () => {
  const item = (id: string, folder: string, deletedAt?: number): VaultItem => ({
    id,
    kind: "snippet",
    label: id,
    secret: "text",
    folder,
    ...(deletedAt ? { deletedAt } : {}),
  });

  it("counts live items, marks the stages fixed and prefers the stored colour", () => {
    const data = buildVault(
      [item("a", "询盘接待"), item("b", "询盘接待", 5), item("c", "Mine")],
      { secret: [], snippet: ["Mine"] },
      1,
      { secret: {}, snippet: { Mine: "#62c483" } },
    );
    const group = snippetFolderGroup(data);
    const mine = group.folders.find((folder) => folder.name === "Mine");
    const stage = group.folders.find((folder) => folder.name === "询盘接待");
    expect(mine).toEqual({ name: "Mine", count: 1, color: "#62c483", locked: false });
    expect(stage).toMatchObject({ count: 1, locked: true });
    expect(stage?.color).toMatch(/^#[0-9A-F]{6}$/);
  });

  it.each([
    ["  ", "请输入目录名称"],
    ["询盘接待", "已有同名目录"],
    ["New", undefined],
  ])("adding %j", (name, error) => {
    const data = buildVault([], undefined, 1);
    const change = addSnippetFolder(data, name);
    expect(change.error).toBe(error);
    if (!error) expect(change.data.folders.snippet.at(-1)).toBe("New");
  });
});
