import { describe, expect, it } from "vitest";
import type { VaultItem, ViewId } from "../../vault/types";
import { reorderMenuPlace } from "../../ui/components/DragHandle";
import { emptyMessage, isFirstRun } from "./EmptyState";
import { splitTitle } from "./HighlightedText";
import { placeRowMenu } from "../../ui/components/popupPlacement";
import { moveChoices } from "./RowMenu";
import { searchSpansFolders } from "./rowModel";
import { valueMenuPlace } from "./ValueMemoryStrip";

describe("row texts", () => {
  it.each([
    ["售后 | After sale", ["售后", "After sale"]],
    ["售后｜After|sale", ["售后", "After|sale"]],
    ["| 只有后半", null],
    ["只有前半 ｜  ", null],
    ["没有分隔", null],
  ])("splits the title %j", (label, parts) => {
    expect(splitTitle(label)).toEqual(parts);
  });

  it.each<[string, boolean, ViewId, boolean]>([
    ["", true, "all", false],
    ["hi", false, "all", true],
    ["hi", false, "folder:询盘接待", false],
    ["hi", true, "folder:询盘接待", true],
    ["  ", true, "uncategorized", false],
    ["", false, "pinned", true],
    ["", false, "recent", true],
  ])("query %j, all folders %s, view %s: badge %s", (query, all, view, badge) => {
    expect(searchSpansFolders(query, all, view)).toBe(badge);
  });
});

describe("empty states", () => {
  const base: { query: string; searchAllFolders: boolean; windowMode: "full" | "mini" } = {
    query: "",
    searchAllFolders: false,
    windowMode: "full",
  };
  it.each<[Partial<typeof base> & { view: ViewId }, string, string]>([
    [{ view: "all", query: "x" }, "没有匹配的内容", "换个词搜索试试"],
    [{ view: "folder:a", query: "x" }, "没有匹配的内容", "换个词，或改为搜索全部目录"],
    [{ view: "folder:a", query: "x", searchAllFolders: true }, "没有匹配的内容", "换个词搜索试试"],
    [{ view: "trash" }, "回收站是空的", "删除的内容会加密保留在这里"],
    [{ view: "pinned" }, "还没有收藏内容", "点条目右侧的星标添加收藏"],
    [{ view: "recent" }, "还没有使用记录", "复制过的内容会出现在这里"],
    [{ view: "folder:a" }, "这个目录还是空的", "点右上角的「新增」添加第一条"],
    [{ view: "all", windowMode: "mini" }, "这个目录还是空的", "回到完整窗口添加第一条"],
  ])("%j", (props, heading, hint) => {
    expect(emptyMessage({ ...base, ...props })).toEqual({ heading, hint });
  });

  it("is the first run only with no live item, no query, view all, full window", () => {
    const first = { liveCount: 0, query: "", view: "all" as ViewId, windowMode: "full" as const };
    expect(isFirstRun(first)).toBe(true);
    expect(isFirstRun({ ...first, liveCount: 1 })).toBe(false);
    expect(isFirstRun({ ...first, query: "a" })).toBe(false);
    expect(isFirstRun({ ...first, view: "trash" })).toBe(false);
    expect(isFirstRun({ ...first, windowMode: "mini" })).toBe(false);
  });
});

describe("menus", () => {
  const folders = [
    { name: "甲", color: "#111111" },
    { name: "乙", color: "#222222" },
    { name: "", color: "#C7C7CC" },
  ];
  const item = (kind: VaultItem["kind"], folder?: string): VaultItem => ({
    id: "x",
    kind,
    label: "t",
    secret: "s",
    folder,
  });

  it("offers every other folder, and 未分类 to filed notes only", () => {
    const names = (entry: VaultItem) => moveChoices(entry, folders).map((f) => f.name);
    expect(names(item("snippet", "甲"))).toEqual(["乙"]);
    expect(names(item("secret", "甲"))).toEqual(["乙", ""]);
    expect(names(item("secret"))).toEqual(["甲", "乙"]);
  });

  it.each([
    // Fits below: stays below.
    [100, { top: 100, bottom: 130 }, 800, { upwards: false, maxHeight: 658 }],
    // Too tall below, more room above: opens upwards.
    [300, { top: 600, bottom: 630 }, 800, { upwards: true, maxHeight: 588 }],
    // Too tall both ways but more room below: stays below, at least 120 px.
    [300, { top: 40, bottom: 700 }, 800, { upwards: false, maxHeight: 120 }],
  ])("places a %d px row menu", (height, button, windowHeight, placement) => {
    expect(placeRowMenu(height, button, windowHeight)).toEqual(placement);
  });

  it("keeps the reorder and value menus inside the window", () => {
    const box = (left: number, bottom: number) => ({ left, bottom }) as DOMRect;
    expect(reorderMenuPlace(box(40, 60), 1000, 700)).toEqual({ top: 64, left: 40 });
    expect(reorderMenuPlace(box(980, 690), 1000, 700)).toEqual({ top: 600, left: 824 });
    expect(reorderMenuPlace(box(2, -20), 1000, 700)).toEqual({ top: 8, left: 8 });
    expect(valueMenuPlace(990, 690, 1000, 700)).toEqual({ left: 880, top: 570 });
    expect(valueMenuPlace(10, 20, 1000, 700)).toEqual({ left: 10, top: 20 });
  });
});
