// The account list's writes: site overrides and moving entries to and from the trash.
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { hasId, isStoredObject } from "../../crypto/listStore";
import { openTotpStore } from "../../crypto/totpStore";
import { cutCodePoints } from "../../vault/text";
import type { TotpAccount } from "../totp";
import type { AccountItem, AccountListEntry, EntryMark } from "../types";

export const SITE_OVERRIDE_MAX = 40;

type Target = Pick<AccountListEntry, "target">;

/** Stores the entry's site override; an empty text removes the mark. */
export async function saveSiteOverride(
  keyText: string,
  entry: Target,
  text: string,
  now: number,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const site = cutCodePoints(text.trim(), SITE_OVERRIDE_MAX);
  const id = "mark:" + entry.target;
  const store = openAccountItemStore<AccountItem>(keyText, storage);
  if (site === "") {
    await store.update((list) =>
      list.some((item) => hasId(item, id)) ? list.filter((item) => !hasId(item, id)) : list,
    );
    return;
  }
  const mark: EntryMark = { id, type: "mark", target: entry.target, site, updatedAt: now };
  await store.put(mark);
}

/** Sets or clears `trashedAt` on the entries, one write per store. */
export async function setEntriesTrashed(
  keyText: string,
  entries: readonly Pick<AccountListEntry, "id" | "tab">[],
  trashedAt: number | undefined,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const totpIds = new Set(entries.filter((e) => e.tab === "totp").map((e) => e.id));
  const itemIds = new Set(entries.filter((e) => e.tab !== "totp").map((e) => e.id));
  const change = <T extends { id: string; trashedAt?: number }>(record: T): T => {
    const next = { ...record };
    if (trashedAt === undefined) delete next.trashedAt;
    else next.trashedAt = trashedAt;
    return next;
  };
  if (itemIds.size > 0) {
    await openAccountItemStore<AccountItem>(keyText, storage).update((list) =>
      list.map((item) =>
        isStoredObject(item) && item.type !== "mark" && itemIds.has(item.id) ? change(item) : item,
      ),
    );
  }
  if (totpIds.size > 0) {
    await openTotpStore<TotpAccount>(keyText, storage).update((list) =>
      list.map((account) =>
        isStoredObject(account) && totpIds.has(account.id) ? change(account) : account,
      ),
    );
  }
}

export function trashedToast(count: number): string {
  return count === 1 ? "已移到回收站，可以恢复" : "已把 " + count + " 条移到回收站，可以恢复";
}
