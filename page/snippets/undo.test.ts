import { describe, expect, it } from "vitest";
import type { VaultItem } from "../vault/types";
import { offerStillHolds, restoreBatch } from "./undo";

const item = (id: string, deletedAt?: number): VaultItem => ({
  id,
  kind: "snippet",
  label: id,
  secret: id,
  ...(deletedAt ? { deletedAt } : {}),
});

describe("undo offer", () => {
  it("holds only while every item of the batch is still trashed", () => {
    const items = [item("a", 5), item("b", 5), item("c")];
    expect(offerStillHolds(items, ["a", "b"])).toBe(true);
    expect(offerStillHolds(items, ["a", "c"])).toBe(false);
    expect(offerStillHolds(items, ["a", "gone"])).toBe(false);
  });

  it("restores and counts only what is still in the trash", () => {
    const { items, count } = restoreBatch([item("a", 5), item("b"), item("c", 5)], ["a", "b"]);
    expect(count).toBe(1);
    expect(items.map((entry) => entry.deletedAt)).toEqual([undefined, undefined, 5]);
  });
});
