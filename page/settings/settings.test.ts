import { describe, expect, it } from "vitest";
import { buildVault } from "../vault/document";
import type { VaultItem } from "../vault/types";
import { buildTimeText, versionInfoText } from "./cards";
import { lastExportText } from "./lastExport";
import { arrowTab, settingsTabs, tabsWithCards } from "./layout";
import { lastUseText } from "./UsagePanel";
import { addSnippetFolder, snippetFolderGroup } from "./useSettings";

const DAY = 86_400_000;

describe("lastExportText", () => {
  const at = new Date(2026, 2, 5, 9, 7).getTime();
  it.each([
    [0, at, "还没有导出过"],
    [at, at + DAY - 1, "上次导出 3/5 09:07"],
    [at, at + 3 * DAY + 5, "上次导出 3/5 09:07（3 天前）"],
  ])("at %i, now %i", (last, now, expected) => {
    expect(lastExportText(last, now)).toBe(expected);
  });
});

describe("tabs", () => {
  it("leaves out a tab without cards, keeping the order", () => {
    const present = new Set(["set-look", "set-data", "set-about"] as const);
    expect(tabsWithCards(present).map((tab) => tab.id)).toEqual(["look", "data", "about"]);
  });

  it.each([
    ["about", "ArrowDown", "look"],
    ["look", "ArrowUp", "about"],
    ["look", "ArrowRight", "folders"],
    ["data", "ArrowLeft", "folders"],
    ["data", "Enter", undefined],
  ])("%s + %s -> %s", (current, key, expected) => {
    const ids = settingsTabs.map((tab) => tab.id);
    expect(arrowTab(ids, current, key)).toBe(expected);
  });
});

describe("usage and about texts", () => {
  it.each([
    [0, "今天用过"],
    [DAY - 1, "今天用过"],
    [-5, "今天用过"],
    [40 * DAY, "40 天前用过"],
  ])("last use %i ago", (ago, expected) => {
    expect(lastUseText(1_000 * DAY - ago, 1_000 * DAY)).toBe(expected);
  });

  it("copies version, build time and user agent, with dev and no time when unknown", () => {
    expect(versionInfoText("", "", "UA")).toBe("Quillett dev · UA");
    const built = buildTimeText("2026-12-15T08:30:00.000Z");
    expect(built).toMatch(/^2026-12-1[45] \d\d:30$/);
    expect(versionInfoText("1.2.0", "2026-12-15T08:30:00.000Z", "UA")).toBe(
      "Quillett 1.2.0 · " + built + " · UA",
    );
  });
});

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
