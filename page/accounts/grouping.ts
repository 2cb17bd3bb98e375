// Grouping and filtering of the account list's rows.
import { paymentGroupSite } from "./sites";
import { accountTabs } from "./tabs";
import type { AccountListEntry, AccountTab, SiteInfo } from "./types";

function isDomainKey(key: string): boolean {
  return key.includes(".") && !key.startsWith("name:");
}

/** Entries named after a domain that another entry's address names take that domain's site. */
export function mergeNameSites(entries: readonly AccountListEntry[]): AccountListEntry[] {
  const domainSites = new Map<string, SiteInfo>();
  for (const entry of entries) {
    const { key } = entry.site;
    if (!isDomainKey(key)) continue;
    domainSites.set(key, entry.site);
    domainSites.set(key.split(".")[0], entry.site);
  }
  if (domainSites.size === 0) return [...entries];
  return entries.map((entry) => {
    const { key, name } = entry.site;
    if (isDomainKey(key) || key === "payment" || key === "other") return entry;
    const word = key.startsWith("name:") ? key.slice("name:".length) : name.toLowerCase();
    const site = domainSites.get(word);
    return site ? { ...entry, site } : entry;
  });
}

export interface SiteGroup {
  key: string;
  title: string;
  site: SiteInfo;
  entries: AccountListEntry[];
}

const collator = new Intl.Collator("zh-CN");

function rank(key: string): number {
  if (key === "payment") return 2;
  return key === "other" ? 1 : 0;
}

export function groupBySite(entries: readonly AccountListEntry[]): SiteGroup[] {
  const groups = new Map<string, SiteGroup>();
  for (const entry of mergeNameSites(entries)) {
    const inPayments = entry.tab === "payment" || entry.site.key === "payment";
    const site = inPayments ? paymentGroupSite : entry.site;
    let group = groups.get(site.key);
    if (!group) {
      group = { key: site.key, title: site.name, site, entries: [] };
      groups.set(site.key, group);
    }
    group.entries.push(entry);
  }
  return [...groups.values()].sort(
    (a, b) => rank(a.key) - rank(b.key) || collator.compare(a.title, b.title),
  );
}

export function entryMatchesQuery(entry: AccountListEntry, query: string): boolean {
  const needle = query.trim().toLowerCase();
  if (needle === "") return true;
  return [entry.title, entry.site.name, entry.hint].some((text) =>
    text.toLowerCase().includes(needle),
  );
}

/** Live entries per tab; every tab is present. */
export function countByTab(entries: readonly AccountListEntry[]): Record<AccountTab, number> {
  const counts = Object.fromEntries(accountTabs.map((tab) => [tab, 0])) as Record<
    AccountTab,
    number
  >;
  for (const entry of entries) {
    if (entry.trashedAt === undefined) counts[entry.tab] += 1;
  }
  return counts;
}
