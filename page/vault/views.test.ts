import { describe, expect, it } from "vitest";
import {
  arrayMove,
  arrayMoveByStep,
  canReorder,
  moveAvailability,
  moveByStep,
  moveWithinPinGroup,
} from "./ordering";
import { moveItems, parseTrashRetentionDays, purgeItem, restoreItems, trashItems } from "./trash";
import type { VaultItem } from "./types";
import { itemsOfKind, matchesView, validateView, viewCounts, viewForKind } from "./views";

const item = (id: string, extra: Partial<VaultItem> = {}): VaultItem => ({
  id,
  kind: "snippet",
  label: id,
  secret: "",
  ...extra,
});
const ids = (items: readonly VaultItem[]) => items.map((entry) => entry.id);

describe("views", () => {
  const items = [
    item("a", { pinned: true, lastUsedAt: 5 }),
    item("b", { folder: "  " }),
    item("c", { folder: "X", deletedAt: 1 }),
    item("d", { folder: "X", lastUsedAt: 0 }),
    { id: "n", label: "", secret: "", deletedAt: Number.NaN },
  ];

  it("splits kinds and the trash", () => {
    expect(ids(itemsOfKind(items, "snippet", "active"))).toEqual(["a", "b", "d"]);
    expect(ids(itemsOfKind(items, "snippet", "trash"))).toEqual(["c"]);
    expect(ids(itemsOfKind(items, "secret", "active"))).toEqual(["n"]);
  });

  it.each([
    ["pinned", ["a"]],
    ["recent", ["a"]],
    ["uncategorized", ["a", "b", "n"]],
    ["folder:X", ["c", "d"]],
    ["folder:x", []],
    ["all", ["a", "b", "c", "d", "n"]],
  ] as const)("%s admits %j", (view, expected) => {
    expect(ids(items.filter((entry) => matchesView(entry, view)))).toEqual(expected);
  });

  it("counts the quick entries over live items of the kind", () => {
    expect(viewCounts(items, "snippet")).toEqual([
      { id: "all", label: "全部话术", count: 3 },
      { id: "pinned", label: "收藏", count: 1 },
      { id: "recent", label: "最近", count: 1 },
    ]);
    expect(viewCounts(items, "secret")[0]).toEqual({ id: "all", label: "全部", count: 1 });
  });

  it.each([
    ["trash", "trash", "trash"],
    ["folder:X", "folder:X", "folder:X"],
    ["folder:Y", "all", "all"],
    ["uncategorized", "uncategorized", "all"],
    ["constructor", "all", "all"],
  ])("validates %s", (view, valid, forSnippets) => {
    expect(validateView(["X"], view)).toBe(valid);
    expect(viewForKind("snippet", ["X"], view)).toBe(forSnippets);
  });
});

describe("trash and moves", () => {
  const items = [item("a"), item("b", { deletedAt: 7 }), item("c", { snippetMeta: undefined })];

  it("trashes only live items and restores only trashed ones", () => {
    const trashed = trashItems(items, ["a", "b"], 100);
    expect(trashed.map((entry) => entry.deletedAt)).toEqual([100, 7, undefined]);
    expect(trashed[1]).toBe(items[1]);
    const restored = restoreItems(trashed, ["a", "c"]);
    expect(restored[0]).not.toHaveProperty("deletedAt");
    expect(restored[2]).toBe(items[2]);
  });

  it("purges only trashed items", () => {
    expect(ids(purgeItem(items, "a"))).toEqual(["a", "b", "c"]);
    expect(ids(purgeItem(items, "b"))).toEqual(["a", "c"]);
  });

  it("moves live items and keeps a snippet's stage equal to its folder", () => {
    const meta = {
      stage: "询盘接待",
      scene: "",
      action: "",
      productGroups: [],
      rawProduct: "",
      placeholders: [],
      requiredInputs: [],
      usageNote: "",
      requiresVerification: false,
    };
    const moved = moveItems(
      [item("a", { snippetMeta: meta }), item("b", { deletedAt: 1 })],
      ["a", "b"],
      "报价成交",
      50,
    );
    expect(moved[0]).toMatchObject({
      folder: "报价成交",
      updatedAt: 50,
      snippetMeta: { stage: "报价成交" },
    });
    expect(moved[1]).not.toHaveProperty("updatedAt");
  });

  it.each<[unknown, number]>([
    ["0", 0],
    ["30", 30],
    ["90", 90],
    ["14", 7],
    [" 30", 7],
    [null, 7],
  ])("reads retention %j as %s days", (stored, days) => {
    expect(parseTrashRetentionDays(stored)).toBe(days);
  });
});

describe("reordering", () => {
  // p1, p2 pinned; the rest not.
  const list = [
    item("p1", { pinned: true }),
    item("u1"),
    item("p2", { pinned: true }),
    item("u2"),
    item("u3"),
    item("u4"),
  ];

  it("refuses moves across pin groups, to itself or to missing items", () => {
    for (const [a, b] of [
      ["p1", "u1"],
      ["u1", "u1"],
      ["u1", "zz"],
      ["u1", "u3"],
    ]) {
      expect(moveWithinPinGroup(list, ["p1", "u1", "p2", "u2"], a!, b!)).toBe(list);
    }
  });

  it("reorders over a filtered list while hidden items keep their slots", () => {
    // A search shows u1, u3 and u4; u2 and the pinned ones are hidden.
    const result = moveWithinPinGroup(list, ["u4", "u1", "u3"], "u4", "u1");
    expect(ids(result)).toEqual(["p1", "u4", "p2", "u2", "u1", "u3"]);
    expect(ids(moveWithinPinGroup(list, ["u1", "u3", "u4"], "u1", "u4"))).toEqual([
      "p1",
      "u3",
      "p2",
      "u2",
      "u4",
      "u1",
    ]);
  });

  it("steps among visible items of the same pinned state", () => {
    const visible = ids(list);
    expect(ids(moveByStep(list, visible, "u1", -1))).toEqual(ids(list));
    expect(ids(moveByStep(list, visible, "p2", -1))).toEqual(["p2", "u1", "p1", "u2", "u3", "u4"]);
    expect(ids(moveByStep(list, ["u1", "u3"], "u1", 1))).toEqual([
      "p1",
      "u3",
      "p2",
      "u2",
      "u1",
      "u4",
    ]);
  });

  it("reports the possible steps per pin group, each id once", () => {
    const availability = moveAvailability([...list, item("u1")]);
    expect(availability.get("p1")).toEqual({ up: false, down: true });
    expect(availability.get("p2")).toEqual({ up: true, down: false });
    expect(availability.get("u1")).toEqual({ up: false, down: true });
    expect(availability.get("u4")).toEqual({ up: true, down: false });
  });

  it("moves plain names", () => {
    const names = ["a", "b", "c"];
    expect(arrayMove(names, "c", "a")).toEqual(["c", "a", "b"]);
    expect(arrayMove(names, "a", "x")).toBe(names);
    expect(arrayMoveByStep(names, "a", -1)).toBe(names);
    expect(arrayMoveByStep(names, "a", 1)).toEqual(["b", "a", "c"]);
  });

  it("offers dragging only without a search text", () => {
    expect(canReorder("", "全部产品")).toBe(true);
    expect(canReorder(" x ", "全部产品")).toBe(false);
    expect(canReorder("", " ")).toBe(false);
  });
});
