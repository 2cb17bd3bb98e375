// The sample entries a new install starts with, and their removal.
import { openAccountItemStore } from "../crypto/accountItemStore";
import { hasId } from "../crypto/listStore";
import { openTotpStore, type TotpStore } from "../crypto/totpStore";
import { KEY_VAULT_SAMPLES } from "../storage/storageKeys";
import { normalizePaymentFields } from "./payment";
import { checkRecords, isAccountItem, isTotpAccount } from "./records";
import type { TotpAccount } from "./totp/account";
import type { AccountItem, AccountRecord, EntryMark } from "./types";

export const SAMPLE_SECRET = "QZ7TNK4MRVA2LCEW";
const CHECK_FAILED = "清除范例的检查没通过，数据没有改动";
const MAX_PLANNED = 20;

export function isSampleId(id: string): boolean {
  return id.startsWith("sample-");
}

export function isUnedited(record: { createdAt?: number; updatedAt?: number }): boolean {
  return (
    record.createdAt === undefined ||
    record.updatedAt === undefined ||
    record.createdAt === record.updatedAt
  );
}

export function sampleAccounts(now: number): TotpAccount[] {
  return [
    {
      id: "sample-totp",
      issuer: "Example",
      name: "【范例】验证码",
      secret: SAMPLE_SECRET,
      digits: 6,
      period: 30,
      algorithm: "SHA1",
      createdAt: now,
    },
  ];
}

export function sampleItems(now: number): AccountRecord[] {
  const times = { createdAt: now, updatedAt: now };
  return [
    {
      type: "login",
      id: "sample-login",
      name: "【范例】Example 后台",
      url: "https://example.com",
      username: "demo@example.com",
      password: "Placard-Test-486",
      totpId: "sample-totp",
      note: "这是范例，可以删除",
      ...times,
    },
    {
      type: "payment",
      id: "sample-payment",
      kind: "bank",
      name: "【范例】美元电汇",
      fields: normalizePaymentFields("bank", {
        holder: "Example Trading Ltd",
        bank: "Example Bank",
        account: "GB82WEST12345698765432",
        swift: "EXAMGB2L",
        currency: "USD",
      }),
      ...times,
    },
    {
      type: "apikey",
      id: "sample-apikey",
      name: "【范例】接口密钥",
      service: "Example",
      key: "mock_tok_7777777777FICTION",
      secret: "",
      endpoint: "",
      expires: "",
      ...times,
    },
    {
      type: "recovery",
      id: "sample-recovery",
      name: "【范例】恢复码",
      site: "example.com",
      codes: ["6868-7979", "8686-9797", "7676-9898"],
      note: "",
      ...times,
    },
  ];
}

function appendMissing<T extends { id: string }>(list: T[], records: readonly T[]): T[] {
  const missing = records.filter((record) => !list.some((entry) => hasId(entry, record.id)));
  return missing.length === 0 ? list : [...list, ...missing];
}

export interface SampleAddition {
  items: AccountRecord[];
  accounts: TotpAccount[];
}

/** The samples whose ids are not yet in the stores. */
export function planSampleAddition(
  items: readonly AccountItem[],
  accounts: readonly TotpAccount[],
  now: number,
): SampleAddition {
  const itemIds = new Set(items.map((item) => item.id));
  const accountIds = new Set(accounts.map((account) => account.id));
  return {
    items: sampleItems(now).filter((item) => !itemIds.has(item.id)),
    accounts: sampleAccounts(now).filter((account) => !accountIds.has(account.id)),
  };
}

/** Adds the missing samples to both stores; the samples flag is set only once that succeeded. */
export async function addSamples(
  keyText: string,
  storage: Storage = globalThis.localStorage,
  now: number = Date.now(),
): Promise<{ added: number }> {
  let added = 0;
  await openAccountItemStore<AccountItem>(keyText, storage).update((list) => {
    const next = appendMissing<AccountItem>(list, sampleItems(now));
    added += next.length - list.length;
    return next;
  });
  await openTotpStore<TotpAccount>(keyText, storage).update((list) => {
    const next = appendMissing(list, sampleAccounts(now));
    added += next.length - list.length;
    return next;
  });
  storage.setItem(KEY_VAULT_SAMPLES, "1");
  return { added };
}

export interface SampleRemoval {
  accounts: TotpAccount[];
  items: AccountRecord[];
  keptEdited: number;
}

export function planSampleRemoval(
  items: readonly AccountItem[],
  accounts: readonly TotpAccount[],
): SampleRemoval {
  const samples = items.filter(
    (item): item is AccountRecord => item.type !== "mark" && isSampleId(item.id),
  );
  return {
    accounts: accounts.filter((account) => isSampleId(account.id) && isUnedited(account)),
    items: samples.filter(isUnedited),
    keptEdited: samples.filter((item) => !isUnedited(item)).length,
  };
}

function titlesOf(plan: SampleRemoval): string[] {
  return [
    ...plan.items.map((item) => ("name" in item && item.name) || item.id),
    ...plan.accounts.map((account) => (account.issuer + " " + account.name).trim()),
  ];
}

/** Both stores as stored, and the plan made from their readable records. */
async function readBoth(keyText: string, storage: Storage) {
  const itemStore = openAccountItemStore<AccountItem>(keyText, storage);
  const totpStore = openTotpStore<TotpAccount>(keyText, storage);
  const [items, accounts] = await Promise.all([itemStore.list(), totpStore.list()]);
  const plan = planSampleRemoval(
    checkRecords(items, isAccountItem).records,
    checkRecords(accounts, isTotpAccount).records,
  );
  return { itemStore, totpStore, items, accounts, plan };
}

export async function listRemovableSamples(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<string[]> {
  return titlesOf((await readBoth(keyText, storage)).plan);
}

function markTargetId(mark: EntryMark): string {
  const colon = mark.target.indexOf(":");
  return colon < 0 ? "" : mark.target.slice(colon + 1);
}

const sameList = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

function checkFailed(): Error {
  return new Error(CHECK_FAILED);
}

/**
 * Removes the unedited samples and the marks that point at them. Both stores are planned and
 * checked from one read each before either is written; when the item store's write fails, the
 * one-time codes are put back.
 */
export async function removeSamples(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<{ removed: number; keptEdited: number }> {
  const { itemStore, totpStore, items, accounts, plan } = await readBoth(keyText, storage);

  const accountIds = new Set(plan.accounts.map((account) => account.id));
  // Records that fail their shape check are kept as they are stored.
  const nextAccounts = accounts.filter(
    (account) => !(isTotpAccount(account) && accountIds.has(account.id)),
  );
  if (accounts.length - nextAccounts.length !== accountIds.size || accountIds.size > MAX_PLANNED) {
    throw checkFailed();
  }

  const removedIds = new Set([...plan.items.map((item) => item.id), ...accountIds]);
  const nextItems = items.filter(
    (item) =>
      !isAccountItem(item) ||
      (item.type === "mark" ? !removedIds.has(markTargetId(item)) : !removedIds.has(item.id)),
  );
  const before = new Set(items);
  const isUneditedSample = (item: AccountItem) =>
    isAccountItem(item) && item.type !== "mark" && isSampleId(item.id) && isUnedited(item);
  const keptOk = nextItems.every((item) => before.has(item) && !isUneditedSample(item));
  if (
    items.length - nextItems.length < plan.items.length ||
    !keptOk ||
    plan.items.length > MAX_PLANNED
  ) {
    throw checkFailed();
  }

  if (nextAccounts.length !== accounts.length) {
    await totpStore.update((current) => {
      if (!sameList(current, accounts)) throw checkFailed();
      return nextAccounts;
    });
  }
  if (nextItems.length !== items.length) {
    try {
      await itemStore.update((current) => {
        if (!sameList(current, items)) throw checkFailed();
        return nextItems;
      });
    } catch (error) {
      if (nextAccounts.length !== accounts.length) {
        await restoreAccounts(totpStore, nextAccounts, plan.accounts, accounts).catch(
          () => undefined,
        );
      }
      throw error;
    }
  }
  storage.setItem(KEY_VAULT_SAMPLES, "1");
  return { removed: plan.items.length + plan.accounts.length, keptEdited: plan.keptEdited };
}

async function restoreAccounts(
  totpStore: TotpStore<TotpAccount>,
  written: TotpAccount[],
  removed: TotpAccount[],
  original: TotpAccount[],
): Promise<void> {
  await totpStore.update((current) =>
    sameList(current, written) ? original : appendMissing(current, removed),
  );
}
