import { describe, expect, it } from "vitest";
import { standardStages } from "../vault/stages";
import {
  applySampleImport,
  createSampleSnippets,
  findClearableSamples,
  planSampleImport,
  samplePreviewText,
} from "./samples";
import { sampleRows } from "./sampleRows";
import { trashItems } from "../vault/trash";
import type { VaultItem } from "../vault/types";

const T0 = 1_700_000_000_000;
const T1 = T0 + 5_000;

const importOnto = (items: VaultItem[], now: number) =>
  applySampleImport(items, planSampleImport(items, now));

describe("the sample rows through the phrase-table import", () => {
  const { items, folders } = createSampleSnippets(T0);

  it("keeps 34 samples in table order with fixed ids, in all seven stages", () => {
    expect(sampleRows).toHaveLength(37);
    expect(items.map((item) => item.id)).toEqual(
      Array.from({ length: 34 }, (_, index) => "sample-snippet-" + (index + 1)),
    );
    expect(items.map((item) => item.snippetMeta?.scene)).toEqual(
      sampleRows.slice(0, 34).map((row) => row["具体场景"]),
    );
    expect(new Set(folders)).toEqual(new Set(standardStages));
    expect(items.every((item) => item.createdAt === T0 && item.updatedAt === T0)).toBe(true);
    expect(createSampleSnippets(T1).items.map((item) => item.id)).toEqual(
      items.map((item) => item.id),
    );
  });

  it("labels a repeated scene with its action and maps the 跟进 alias", () => {
    expect(items[0]!.label).toBe("首次问候 · 自我介绍");
    expect(items[5]!.label).toBe("首次问候 · 二次问候");
    expect(items[3]!.label).toBe("非目标客户");
    expect(items[19]!.folder).toBe("客户跟进");
    expect(items[6]!.snippetMeta?.requiresVerification).toBe(true);
    expect(Array.from(items[32]!.snippetMeta!.scene)).toHaveLength(43);
    expect(items[33]!.snippetMeta?.placeholders).toEqual([
      "Customer Name",
      "INV-2024/001",
      "Order #12",
      "E-mail",
      "Tel (WhatsApp)",
    ]);
  });
});

describe("importing and clearing the samples", () => {
  const user: VaultItem = {
    id: "mine",
    kind: "snippet",
    label: "我的",
    secret: "Mine",
    folder: "询盘接待",
  };

  it("puts 34 samples in front on the first import and nothing on the second", () => {
    const once = importOnto([user], T0);
    expect(once).toHaveLength(35);
    expect(once.at(-1)).toBe(user);
    expect(once[0]!.id).toBe("sample-snippet-1");
    const again = planSampleImport(once, T1);
    expect(again).toEqual({ add: [], revive: [], folders: [] });
  });

  it("leaves out a sample the user already has as a phrase of their own, silently", () => {
    const sample4 = createSampleSnippets(T0).items[3]!;
    const copy: VaultItem = { ...user, label: sample4.label, secret: sample4.secret };
    const plan = planSampleImport([copy], T0);
    expect(plan.add).toHaveLength(33);
    expect(plan.add.some((item) => item.id === "sample-snippet-4")).toBe(false);
  });

  it("keeps an edited sample through a clear, and neither re-adds nor revives it", () => {
    const imported = importOnto([], T0).map((item) =>
      item.id === "sample-snippet-7" ? { ...item, secret: "edited", updatedAt: T1 } : item,
    );
    const clearable = findClearableSamples(imported);
    expect(clearable.ids).toHaveLength(33);
    expect(clearable.keptEdited).toBe(1);
    expect(samplePreviewText({ count: clearable.ids.length, keptEdited: 1 })).toBe(
      "将清除：话术 33 条；你改过的 1 条会保留",
    );
    const cleared = trashItems(imported, clearable.ids, T1 + 1);
    const plan = planSampleImport(cleared, T1 + 2);
    expect(plan.add).toEqual([]);
    expect(plan.revive).toHaveLength(33);
    expect(plan.revive).not.toContain("sample-snippet-7");
    expect(findClearableSamples(cleared)).toEqual({ ids: [], names: [], keptEdited: 1 });
  });

  it("brings cleared samples back with their ids, times and places", () => {
    const imported = importOnto([user], T0);
    const cleared = trashItems(imported, findClearableSamples(imported).ids, T1);
    const back = importOnto(cleared, T1 + 1);
    expect(back).toEqual(imported);
  });

  it("treats a sample with deletedAt 0 as live: not revived, and cleared", () => {
    const imported = importOnto([], T0).map((item) =>
      item.id === "sample-snippet-2" ? { ...item, deletedAt: 0 } : item,
    );
    expect(planSampleImport(imported, T1).revive).toEqual([]);
    expect(findClearableSamples(imported).ids).toContain("sample-snippet-2");
  });

  it.each([
    [0, 0, "现在没有可清除的测试内容"],
    [0, 2, "没有可清除的测试内容（2 条你改过的会保留）"],
    [5, 0, "将清除：话术 5 条"],
  ])("preview of %i to clear and %i kept", (count, keptEdited, text) => {
    expect(samplePreviewText({ count, keptEdited })).toBe(text);
  });
});
