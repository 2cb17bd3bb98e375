// What the account list shows for a view, category and search text, and its fixed texts.
import { entryMatchesQuery } from "../grouping";
import { accountTabLabels } from "../tabs";
import type { AccountListEntry, AccountTab } from "../types";

export type AccountView = "all" | "pinned" | "recent" | "trash";
export type AccountCategory = AccountTab | "all";

/** The categories offered on this platform, in menu order. */
export const OFFERED_CATEGORIES: readonly AccountTab[] = ["login", "payment", "totp"];
export const RECENT_LIMIT = 20;

function newestFirst(of: (entry: AccountListEntry) => number) {
  return (a: AccountListEntry, b: AccountListEntry) => of(b) - of(a);
}

export function shownRows(
  live: readonly AccountListEntry[],
  trashed: readonly AccountListEntry[],
  view: AccountView,
  category: AccountCategory,
  query: string,
): AccountListEntry[] {
  let rows: AccountListEntry[];
  if (view === "trash") rows = [...trashed].sort(newestFirst((entry) => entry.trashedAt ?? 0));
  else if (view === "pinned") rows = live.filter((entry) => entry.pinned === true);
  else if (view === "recent")
    rows = live
      .filter((entry) => entry.lastUsedAt !== undefined)
      .sort(newestFirst((entry) => entry.lastUsedAt ?? 0))
      .slice(0, RECENT_LIMIT);
  else rows = [...live];
  if (view === "all" && category !== "all") rows = rows.filter((entry) => entry.tab === category);
  return rows.filter((entry) => entryMatchesQuery(entry, query));
}

export function accountTitle(view: AccountView, category: AccountCategory): string {
  if (view === "pinned") return "收藏";
  if (view === "recent") return "最近使用";
  if (view === "trash") return "回收站";
  return category === "all" ? "全部账号" : accountTabLabels[category];
}

/** "新增": none in the trash, a menu of categories, or straight to the current category. */
export function addChoice(
  view: AccountView,
  category: AccountCategory,
): "none" | "menu" | AccountTab {
  if (view === "trash") return "none";
  if (view !== "all" || category === "all") return "menu";
  return category;
}

export function emptyListText(
  view: AccountView,
  category: AccountCategory,
  query: string,
  hasLive: boolean,
): string {
  if (view === "all" && !hasLive)
    return "还没有账号。点右上角「新增」，添加登录、收款信息或验证码。";
  if (query.trim() !== "") return "没有找到匹配的内容。";
  if (view === "pinned") return "还没有收藏内容。点条目右边「…」里的「收藏」添加。";
  if (view === "recent") return "复制过的内容会出现在这里。";
  if (view === "trash") return "回收站里没有新添加的类型。";
  const label = category === "all" ? "全部" : accountTabLabels[category];
  return "「" + label + "」里还没有内容。点右上角「新增」添加。";
}

/** The warning for a password already used by other live logins (names in store order). */
export function reusedPasswordText(otherNames: readonly string[]): string {
  if (otherNames.length === 0) return "";
  const several = otherNames.length > 1 ? "等 " + otherNames.length + " 个账号" : "";
  return "这个密码和「" + otherNames[0] + "」" + several + "一样，建议换一个。";
}
