// The account page's view state around the list: which hub view it shows, the sidebar's
// counts, and the add requests that open an editor.
import type { AccountListEntry, AccountTab } from "../types";
import { OFFERED_CATEGORIES, RECENT_LIMIT, type AccountView } from "./listView";

/** The hub's view as the account page sees it: folder views have no meaning here. */
export function accountViewOf(view: string): AccountView {
  return view === "pinned" || view === "recent" || view === "trash" ? view : "all";
}

export interface AccountCounts {
  all: number;
  pinned: number;
  recent: number;
  trashed: number;
  byCategory: Record<AccountTab, number>;
}

export function accountCounts(
  live: readonly AccountListEntry[],
  trashed: readonly AccountListEntry[],
): AccountCounts {
  const byCategory = Object.fromEntries(OFFERED_CATEGORIES.map((tab) => [tab, 0])) as Record<
    AccountTab,
    number
  >;
  for (const entry of live) byCategory[entry.tab] = (byCategory[entry.tab] ?? 0) + 1;
  return {
    all: live.length,
    pinned: live.filter((entry) => entry.pinned === true).length,
    recent: Math.min(live.filter((entry) => entry.lastUsedAt !== undefined).length, RECENT_LIMIT),
    trashed: trashed.length,
    byCategory,
  };
}

/** Each request carries a new counter, so asking twice for the same tab opens it twice. */
export interface AddRequest {
  tab: AccountTab;
  counter: number;
}

export function nextAddRequest(previous: AddRequest | null, tab: AccountTab): AddRequest {
  return { tab, counter: (previous?.counter ?? 0) + 1 };
}
