// Records of the account item store and the rows the account list builds from them.

/** Categories of the account list. */
export type AccountTab = "login" | "payment" | "apikey" | "totp" | "recovery" | "other";

export type PaymentKind = "bank" | "paypal" | "wise" | "cnwallet" | "other";

interface EntryTimes {
  createdAt: number;
  updatedAt: number;
  pinned?: boolean;
  lastUsedAt?: number;
  trashedAt?: number;
}

export interface LoginEntry extends EntryTimes {
  type: "login";
  id: string;
  name: string;
  url: string;
  username: string;
  password: string;
  totpId?: string;
  note: string;
}

export interface PaymentEntry extends EntryTimes {
  type: "payment";
  id: string;
  /** A stored kind outside PaymentKind is shown as "其他". */
  kind: PaymentKind | string;
  name: string;
  fields: Record<string, string>;
}

export interface ApiKeyEntry extends EntryTimes {
  type: "apikey";
  id: string;
  name: string;
  service: string;
  key: string;
  secret: string;
  endpoint: string;
  expires: string;
}

export interface RecoveryCodesEntry extends EntryTimes {
  type: "recovery";
  id: string;
  name: string;
  site: string;
  codes: string[];
  note: string;
}

/** Overrides how one entry is shown. */
export interface EntryMark {
  type: "mark";
  /** "mark:" followed by the target. */
  id: string;
  /** The entry's tab, a colon and its id. */
  target: string;
  /** Category override of another build's list: entries it applies to are not shown. */
  as?: string;
  site?: string;
  updatedAt: number;
}

export type AccountRecord = LoginEntry | PaymentEntry | ApiKeyEntry | RecoveryCodesEntry;
export type AccountItem = AccountRecord | EntryMark;

export interface SiteInfo {
  /** A catalogue key, a registrable domain, "name:" plus a word, "payment" or "other". */
  key: string;
  name: string;
  color: string;
  letter: string;
}

export interface SiteCatalogEntry {
  key: string;
  name: string;
  color: string;
  letter: string;
  domains: readonly string[];
  /** Lower-case alias words. */
  names: readonly string[];
  apiPrefixes?: readonly string[];
}

export interface AccountListEntry {
  id: string;
  tab: AccountTab;
  title: string;
  hint: string;
  site: SiteInfo;
  copy: { label: string; text: () => string | Promise<string> };
  pinned?: boolean;
  lastUsedAt?: number;
  trashedAt?: number;
  target: string;
  autoTab: AccountTab;
  autoSite: SiteInfo;
}
