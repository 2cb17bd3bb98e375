// The three-way merge of the company's phrases into the vault: unedited phrases follow
// the company, edited ones keep the user's text and hold the company's change aside.
import { newSnippetColor, type SharedLink, type VaultItem } from "../vault/types";
import { isTrashed } from "../vault/views";
import {
  applyLibraryContent,
  contentOf,
  libraryContent,
  pickContent,
  type SharedLibraryItem,
} from "./content";
import { libraryHash } from "./hash";

export interface SyncSummary {
  at: number;
  total: number;
  added: number;
  updated: number;
  keptMine: number;
  retired: number;
  restored: number;
  skipped: number;
}

export interface MergeOptions {
  now: number;
  seen: readonly string[];
  createId: () => string;
}

export interface MergeResult {
  items: VaultItem[];
  summary: SyncSummary;
  seen: string[];
}

export type SharedState = "update" | "retired";

function baseLink(shared: SharedLink, baseHash: string): SharedLink {
  return { id: shared.id, baseHash };
}

function withoutPending(shared: SharedLink): SharedLink {
  const next = { ...shared };
  delete next.pending;
  return next;
}

function newSnippet(company: SharedLibraryItem, hash: string, options: MergeOptions): VaultItem {
  const item: VaultItem = {
    id: options.createId(),
    label: company.label,
    secret: company.secret,
    note: company.note,
    color: newSnippetColor,
    kind: "snippet",
    folder: company.folder,
    pinned: false,
    createdAt: options.now,
    updatedAt: options.now,
    shared: { id: company.id, baseHash: hash },
  };
  return applyLibraryContent(item, pickContent(company));
}

export function mergeLibrary(
  items: readonly VaultItem[],
  company: readonly SharedLibraryItem[],
  skipped: number,
  options: MergeOptions,
): MergeResult {
  const summary: SyncSummary = {
    at: options.now,
    total: company.length,
    added: 0,
    updated: 0,
    keptMine: 0,
    retired: 0,
    restored: 0,
    skipped,
  };
  const seen = new Set(options.seen);
  const byId = new Map(company.map((entry) => [entry.id, entry]));
  const localIds = new Set<string>();

  const decided = items.map((item): VaultItem => {
    const shared = item.shared;
    if (!shared) return item;
    localIds.add(shared.id);
    if (isTrashed(item)) return item;
    const entry = byId.get(shared.id);
    if (!entry) {
      if (shared.retired) return item;
      summary.retired += 1;
      return { ...item, shared: { ...shared, retired: true } };
    }
    let link = shared;
    if (link.retired) {
      link = { ...link };
      delete link.retired;
      summary.restored += 1;
    }
    const companyContent = pickContent(entry);
    const companyHash = libraryHash(companyContent);
    const ownHash = libraryHash(libraryContent(item));
    if (companyHash === link.baseHash) {
      link = link.pending ? withoutPending(link) : link;
      return link === shared ? item : { ...item, shared: link };
    }
    if (ownHash !== link.baseHash) {
      if (ownHash === companyHash) {
        // The user's edit already is the company's new version: nothing to choose.
        return { ...item, shared: baseLink(link, companyHash) };
      }
      if (link.pending?.hash === companyHash)
        return link === shared ? item : { ...item, shared: link };
      summary.keptMine += 1;
      const pendingContent = libraryContent(applyLibraryContent(item, companyContent));
      return {
        ...item,
        shared: { ...link, pending: { content: { ...pendingContent }, hash: companyHash } },
      };
    }
    summary.updated += 1;
    return { ...applyLibraryContent(item, companyContent), shared: baseLink(link, companyHash) };
  });

  const added: VaultItem[] = [];
  for (const entry of company) {
    if (localIds.has(entry.id) || seen.has(entry.id)) continue;
    seen.add(entry.id);
    added.push(newSnippet(entry, libraryHash(pickContent(entry)), options));
    summary.added += 1;
  }
  for (const entry of company) seen.add(entry.id);

  return { items: [...added, ...decided], summary, seen: [...seen] };
}

/** "用公司版": the pending company version replaces the user's text. */
export function acceptCompanyVersion(item: VaultItem, now: number): VaultItem {
  const shared = item.shared;
  if (!shared?.pending) return item;
  const next = applyLibraryContent(item, contentOf(shared.pending.content));
  return {
    ...next,
    shared: withoutPending({ ...shared, baseHash: shared.pending.hash }),
    updatedAt: now,
  };
}

/** "保留我的": the user's text stays and the pending version becomes the new base. */
export function keepMyVersion(item: VaultItem): VaultItem {
  const shared = item.shared;
  if (!shared?.pending) return item;
  const link: SharedLink = { id: shared.id, baseHash: shared.pending.hash };
  if (shared.retired) link.retired = true;
  return { ...item, shared: link };
}

export function sharedState(item: VaultItem): SharedState | undefined {
  if (item.shared?.pending) return "update";
  if (item.shared?.retired) return "retired";
  return undefined;
}
