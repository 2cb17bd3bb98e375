// The one-time-code store: accounts of time-based one-time codes.
import { KEY_TOTP } from "../storage/storageKeys";
import { isStoredObject, listOperations, openListCore, replaceOrAppend } from "./listStore";
import type { ListFormat } from "./listStore";
import type { ListOperations, ListRecord } from "./listStore";

export const TOTP_ACCOUNT_LIMIT = 30;

export const totpFormat: ListFormat = {
  storageKey: KEY_TOTP,
  additionalData: "quillet-totp:accounts",
  field: "accounts",
  readFailedMessage: "验证码数据无法读取，数据没有改动",
};

/** The fields the store itself looks at. */
export interface TotpRecord extends ListRecord {
  secret: string;
  issuer: string;
  name: string;
}

export interface TotpStore<T extends TotpRecord> extends ListOperations<T> {
  /** Appends a new account: at most 30 (trashed ones count), no duplicates. */
  add(account: T): Promise<T[]>;
  /** Replaces the account with the same id, or appends it; no limit. */
  put(account: T): Promise<T[]>;
}

export function openTotpStore<T extends TotpRecord = TotpRecord>(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): TotpStore<T> {
  const core = openListCore<T>(storage, totpFormat, keyText);
  return {
    ...listOperations(core),
    add: (account) =>
      core.enqueue(async () => {
        const list = await core.read();
        if (list.length >= TOTP_ACCOUNT_LIMIT) throw new Error("最多保存 30 个账号");
        const duplicate = list.some(
          (entry) =>
            isStoredObject(entry) &&
            entry.secret === account.secret &&
            entry.issuer === account.issuer &&
            entry.name === account.name,
        );
        if (duplicate) throw new Error("这个账号已经添加过了");
        return core.write([...list, account]);
      }),
    put: (account) =>
      core.enqueue(async () => core.write(replaceOrAppend(await core.read(), account))),
  };
}
