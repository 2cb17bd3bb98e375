import { describe, expect, it } from "vitest";
import type { VaultItem } from "./types";
import { markItemUsed, usageRanking } from "./usage";

const day = 86_400_000;
const snippet = (id: string, extra: Partial<VaultItem> = {}): VaultItem => ({
  id,
  kind: "snippet",
  label: id,
  secret: "",
  ...extra,
});

describe("markItemUsed", () => {
  const t0 = 1_700_000_000_000;

  it.each([
    ["30 s later", 30_000, 1],
    ["59.999 s later", 59_999, 1],
    ["60 s later", 60_000, 2],
    ["61 s later", 61_000, 2],
    ["with the clock set back", -5_000, 2],
  ])("counts a second copy %s", (_, delta, count) => {
    const once = markItemUsed(snippet("a"), t0);
    expect(once).toMatchObject({ useCount: 1, lastUsedAt: t0 });
    const twice = markItemUsed(once, t0 + delta);
    expect(twice.useCount).toBe(count);
    if (count === 1) expect(twice).toBe(once);
    else expect(twice.lastUsedAt).toBe(t0 + delta);
  });

  it("counts a copy right after a use without a count", () => {
    expect(markItemUsed(snippet("a", { lastUsedAt: t0 }), t0 + 1).useCount).toBe(1);
  });
});

describe("usageRanking", () => {
  const now = 100 * day;

  it("takes the ten most used live snippets, by count then last use", () => {
    const used = Array.from({ length: 12 }, (_, i) =>
      snippet("s" + i, { useCount: i + 1, lastUsedAt: now - i }),
    );
    const tie = snippet("tie", { useCount: 12, lastUsedAt: now });
    const items = [
      ...used,
      tie,
      snippet("trashed", { useCount: 99, deletedAt: 1 }),
      { id: "note", label: "", secret: "", useCount: 50 },
    ];
    const { top } = usageRanking(items, now);
    expect(top.map((item) => item.id)).toEqual([
      "tie",
      "s11",
      "s10",
      "s9",
      "s8",
      "s7",
      "s6",
      "s5",
      "s4",
      "s3",
    ]);
  });

  it("lists stale uses oldest first and never-used snippets newest first", () => {
    const items = [
      snippet("old", { useCount: 5, lastUsedAt: now - 31 * day }),
      snippet("older", { lastUsedAt: now - 40 * day }),
      snippet("recent", { useCount: 1, lastUsedAt: now - 29 * day }),
      snippet("new", { createdAt: 20 }),
      snippet("newer", { createdAt: 30 }),
    ];
    const ranking = usageRanking(items, now);
    expect(ranking.stale.map((item) => item.id)).toEqual(["older", "old"]);
    expect(ranking.top.map((item) => item.id)).toContain("old");
    expect(ranking.never.map((item) => item.id)).toEqual(["newer", "new"]);
  });
});
