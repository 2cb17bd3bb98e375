// The account item store: logins, payment templates and display marks.
import { KEY_ACCOUNT_ITEMS } from "../storage/storageKeys";
import { hasId, listOperations, openListCore, replaceOrAppend } from "./listStore";
import type { ListFormat } from "./listStore";
import type { ListOperations, ListRecord } from "./listStore";

export const ACCOUNT_ITEM_LIMIT = 200;

export const accountItemFormat: ListFormat = {
  storageKey: KEY_ACCOUNT_ITEMS,
  additionalData: "quillet-vault-items:items",
  field: "items",
  readFailedMessage: "保险箱数据无法读取，数据没有改动",
};

export interface AccountItemStore<T extends ListRecord> extends ListOperations<T> {
  /** Replaces the record with the same id, or appends a new one within the limit. */
  put(record: T): Promise<T[]>;
}

export function openAccountItemStore<T extends ListRecord = ListRecord>(
  keyText: string,
  storage: Storage = globalThis.localStorage,
  limit: number = ACCOUNT_ITEM_LIMIT,
): AccountItemStore<T> {
  const core = openListCore<T>(storage, accountItemFormat, keyText);
  return {
    ...listOperations(core),
    put: (record) =>
      core.enqueue(async () => {
        const list = await core.read();
        const isNew = !list.some((entry) => hasId(entry, record.id));
        if (isNew && list.length >= limit) throw new Error("最多保存 " + limit + " 条");
        return core.write(replaceOrAppend(list, record));
      }),
  };
}
