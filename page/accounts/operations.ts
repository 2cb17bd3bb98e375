// Changes of one list entry's record: pinning, use time, trash, and deletion for good.
import { openAccountItemStore } from "../crypto/accountItemStore";
import { hasId } from "../crypto/listStore";
import { openTotpStore } from "../crypto/totpStore";
import type { TotpAccount } from "./totp/account";
import type { AccountItem, AccountListEntry } from "./types";

/** A field set to undefined is removed from the record. */
export interface AccountEntryPatch {
  pinned?: boolean | undefined;
  lastUsedAt?: number | undefined;
  trashedAt?: number | undefined;
}

function applyPatch<T extends object>(record: T, patch: AccountEntryPatch): T {
  const next = { ...record } as Record<string, unknown>;
  for (const [field, value] of Object.entries(patch)) {
    if (value === undefined) delete next[field];
    else next[field] = value;
  }
  return next as T;
}

function patchInList<T extends { id: string }>(
  list: T[],
  matches: (record: T) => boolean,
  patch: AccountEntryPatch,
): T[] {
  const index = list.findIndex(matches);
  if (index < 0) return list;
  const next = list.slice();
  next[index] = applyPatch(list[index], patch);
  return next;
}

/** Merges the patch into the entry's record; nothing happens when the record is gone. */
export async function patchAccountEntry(
  keyText: string,
  entry: Pick<AccountListEntry, "id" | "tab">,
  patch: AccountEntryPatch,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  if (entry.tab === "totp") {
    await openTotpStore<TotpAccount>(keyText, storage).update((list) =>
      patchInList(list, (account) => hasId(account, entry.id), patch),
    );
    return;
  }
  await openAccountItemStore<AccountItem>(keyText, storage).update((list) =>
    patchInList(list, (item) => hasId(item, entry.id) && item.type !== "mark", patch),
  );
}

/** Removes the entry's record from its store, then the entry's mark. */
export async function deleteAccountEntry(
  keyText: string,
  entry: Pick<AccountListEntry, "id" | "tab" | "target">,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const items = openAccountItemStore<AccountItem>(keyText, storage);
  if (entry.tab === "totp") await openTotpStore<TotpAccount>(keyText, storage).remove(entry.id);
  else await items.remove(entry.id);
  const markId = "mark:" + entry.target;
  await items.update((list) =>
    list.some((item) => hasId(item, markId)) ? list.filter((item) => !hasId(item, markId)) : list,
  );
}
