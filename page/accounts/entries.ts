// The rows of the account list, built from the account item store and the one-time-code store.
import { openAccountItemStore } from "../crypto/accountItemStore";
import { openTotpStore } from "../crypto/totpStore";
import { lastFour } from "./names";
import { paymentEnglishBlock, paymentHint } from "./payment";
import { checkRecords, isAccountItem, isTotpAccount } from "./records";
import { catalogSiteOrOther, paymentSite, recognizeSite } from "./sites";
import { totpLabel, type TotpAccount } from "./totp/account";
import { totpCode } from "./totp/code";
import type { AccountListEntry, AccountRecord, AccountTab, EntryMark, SiteInfo } from "./types";

export interface AccountEntries {
  entries: AccountListEntry[];
  trashed: AccountListEntry[];
  marks: Record<string, EntryMark>;
  /** Stored records that failed their shape check: counted, never shown. */
  skipped: number;
}

function row(
  record: { id: string; pinned?: boolean; lastUsedAt?: number; trashedAt?: number },
  tab: AccountTab,
  title: string,
  hint: string,
  site: SiteInfo,
  copy: AccountListEntry["copy"],
): AccountListEntry {
  const entry: AccountListEntry = {
    id: record.id,
    tab,
    title,
    hint,
    site,
    copy,
    target: tab + ":" + record.id,
    autoTab: tab,
    autoSite: site,
  };
  if (record.pinned !== undefined) entry.pinned = record.pinned;
  if (record.lastUsedAt !== undefined) entry.lastUsedAt = record.lastUsedAt;
  if (record.trashedAt !== undefined) entry.trashedAt = record.trashedAt;
  return entry;
}

function recordRow(record: AccountRecord): AccountListEntry | undefined {
  switch (record.type) {
    case "login":
      return row(
        record,
        "login",
        record.name,
        record.username,
        recognizeSite({ url: record.url, name: record.name }),
        {
          label: "复制密码",
          text: () => record.password,
        },
      );
    case "apikey": {
      const service = record.service ? record.service + " · " : "";
      const site = recognizeSite({
        apiKey: record.key,
        url: record.endpoint,
        name: record.service || record.name,
      });
      return row(record, "apikey", record.name, service + "尾号 " + lastFour(record.key), site, {
        label: "复制密钥",
        text: () => record.key,
      });
    }
    case "recovery": {
      const { codes } = record;
      const site = recognizeSite({ name: record.site || record.name });
      return row(record, "recovery", record.name, codes.length + " 个恢复码", site, {
        label: "复制全部恢复码",
        text: () => codes.join("\n"),
      });
    }
    case "payment":
      return row(
        record,
        "payment",
        record.name,
        paymentHint(record),
        paymentSite(record.kind, record.name),
        { label: "复制收款信息", text: () => paymentEnglishBlock(record) },
      );
    default:
      return undefined;
  }
}

function totpRow(account: TotpAccount): AccountListEntry {
  const hint = account.issuer && account.name ? account.name : "验证码";
  return row(
    account,
    "totp",
    totpLabel(account),
    hint,
    recognizeSite({ issuer: account.issuer, name: account.name }),
    {
      label: "复制验证码",
      text: () => totpCode(account, Date.now()),
    },
  );
}

/**
 * Rows of both stores with marks applied, split into live and trashed (newest first). Records
 * that fail their shape check are left out and counted.
 */
export function buildAccountEntries(
  storedItems: readonly unknown[],
  storedAccounts: readonly unknown[],
): AccountEntries {
  const items = checkRecords(storedItems, isAccountItem);
  const accounts = checkRecords(storedAccounts, isTotpAccount);
  const marks: Record<string, EntryMark> = {};
  const rows: AccountListEntry[] = [];
  for (const item of items.records) {
    if (item.type === "mark") {
      marks[item.target] = item;
      continue;
    }
    const entry = recordRow(item);
    if (entry) rows.push(entry);
  }
  for (const account of accounts.records) rows.push(totpRow(account));
  const shown: AccountListEntry[] = [];
  for (const entry of rows) {
    const mark = marks[entry.target];
    // Marks of another build's list move entries to categories this list does not show.
    if (mark?.as !== undefined) continue;
    shown.push(
      mark?.site
        ? { ...entry, site: catalogSiteOrOther(recognizeSite({ name: mark.site })) }
        : entry,
    );
  }
  return {
    entries: shown.filter((entry) => entry.trashedAt === undefined),
    trashed: shown
      .filter((entry) => entry.trashedAt !== undefined)
      .sort((a, b) => (b.trashedAt ?? 0) - (a.trashedAt ?? 0)),
    marks,
    skipped: items.skipped + accounts.skipped,
  };
}

/** Reads both stores together and builds the rows. */
export async function loadAccountEntries(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<AccountEntries> {
  const [items, accounts] = await Promise.all([
    openAccountItemStore(keyText, storage).list(),
    openTotpStore(keyText, storage).list(),
  ]);
  return buildAccountEntries(items, accounts);
}
