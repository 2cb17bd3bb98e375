import { describe, expect, it } from "vitest";
import type { AccountListEntry, AccountTab } from "../types";
import { accountTitle, addChoice, emptyListText, reusedPasswordText, shownRows } from "./listView";

const site = { key: "other", name: "其他网站", color: "#888", letter: "?" };
function entry(id: string, extra: Partial<AccountListEntry> = {}): AccountListEntry {
  const tab: AccountTab = extra.tab ?? "login";
  return {
    id,
    tab,
    title: id,
    hint: "",
    site,
    copy: { label: "复制密码", text: () => "" },
    target: id,
    autoTab: tab,
    autoSite: site,
    ...extra,
  };
}
const ids = (rows: AccountListEntry[]) => rows.map((row) => row.id);

describe("shownRows", () => {
  const live = [
    entry("a", { lastUsedAt: 10, pinned: true }),
    entry("b", { tab: "payment", lastUsedAt: 30 }),
    entry("c", { tab: "totp" }),
    entry("d", { lastUsedAt: 20 }),
  ];
  const trashed = [entry("x", { trashedAt: 1 }), entry("y", { trashedAt: 5 })];

  it.each([
    ["all", "all", "", ["a", "b", "c", "d"]],
    ["all", "payment", "", ["b"]],
    ["pinned", "payment", "", ["a"]],
    ["recent", "totp", "", ["b", "d", "a"]],
    ["trash", "all", "", ["y", "x"]],
    ["all", "all", " D ", ["d"]],
  ] as const)("view %s, category %s, query %j", (view, category, query, expected) => {
    expect(ids(shownRows(live, trashed, view, category, query))).toEqual(expected);
  });

  it("keeps the 20 most recently used", () => {
    const many = Array.from({ length: 25 }, (_, i) => entry("e" + i, { lastUsedAt: i }));
    const rows = shownRows(many, [], "recent", "all", "");
    expect(rows).toHaveLength(20);
    expect(rows[0].id).toBe("e24");
    expect(rows[19].id).toBe("e5");
  });
});

describe("list texts", () => {
  it.each([
    ["all", "all", "全部账号", "menu"],
    ["all", "payment", "收款信息", "payment"],
    ["pinned", "login", "收藏", "menu"],
    ["recent", "all", "最近使用", "menu"],
    ["trash", "all", "回收站", "none"],
  ] as const)("view %s, category %s", (view, category, title, add) => {
    expect(accountTitle(view, category)).toBe(title);
    expect(addChoice(view, category)).toBe(add);
  });

  it.each([
    ["all", "login", "x", false, "还没有账号。点右上角「新增」，添加登录、收款信息或验证码。"],
    ["pinned", "all", "x", true, "没有找到匹配的内容。"],
    ["pinned", "all", "", true, "还没有收藏内容。点条目右边「…」里的「收藏」添加。"],
    ["recent", "all", "", false, "复制过的内容会出现在这里。"],
    ["trash", "all", "", false, "回收站里没有新添加的类型。"],
    ["all", "totp", "", true, "「验证码」里还没有内容。点右上角「新增」添加。"],
    ["all", "all", "", true, "「全部」里还没有内容。点右上角「新增」添加。"],
  ] as const)("empty %s/%s query %j", (view, category, query, hasLive, text) => {
    expect(emptyListText(view, category, query, hasLive)).toBe(text);
  });

  it.each([
    [[], ""],
    [["店铺后台"], "这个密码和「店铺后台」一样，建议换一个。"],
    [["甲", "乙", "丙"], "这个密码和「甲」等 3 个账号一样，建议换一个。"],
  ])("reuse warning for %j", (names, text) => {
    expect(reusedPasswordText(names)).toBe(text);
  });
});
