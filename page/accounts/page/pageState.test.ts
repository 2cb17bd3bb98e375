import { describe, expect, it } from "vitest";
import type { AccountListEntry, AccountTab } from "../types";
import { accountCounts, accountViewOf, nextAddRequest } from "./pageState";

const site = { key: "other", name: "其他网站", color: "#888", letter: "其" };

function entry(id: string, tab: AccountTab, extra: Partial<AccountListEntry> = {}) {
  return {
    id,
    tab,
    title: id,
    hint: "",
    site,
    copy: { label: "复制", text: () => id },
    target: tab + ":" + id,
    autoTab: tab,
    autoSite: site,
    ...extra,
  } satisfies AccountListEntry;
}

describe("account page state", () => {
  it.each([
    ["all", "all"],
    ["pinned", "pinned"],
    ["recent", "recent"],
    ["trash", "trash"],
    ["uncategorized", "all"],
    ["folder:工作", "all"],
  ])("reads the hub view %s as %s", (view, shown) => {
    expect(accountViewOf(view)).toBe(shown);
  });

  it("counts live entries per view and category, recent capped at 20", () => {
    const live = [
      entry("a", "login", { pinned: true, lastUsedAt: 5 }),
      entry("b", "payment"),
      entry("c", "totp", { pinned: true }),
      entry("d", "apikey"),
      ...Array.from({ length: 25 }, (_, index) =>
        entry("r" + index, "login", { lastUsedAt: index }),
      ),
    ];
    const counts = accountCounts(live, [entry("t", "login", { trashedAt: 1 })]);
    expect(counts).toMatchObject({ all: 29, pinned: 2, recent: 20, trashed: 1 });
    expect(counts.byCategory).toMatchObject({ login: 26, payment: 1, totp: 1 });
  });

  it("raises the add request's counter on every request", () => {
    const first = nextAddRequest(null, "login");
    const again = nextAddRequest(first, "login");
    expect(first).toEqual({ tab: "login", counter: 1 });
    expect(again).toEqual({ tab: "login", counter: 2 });
  });
});
