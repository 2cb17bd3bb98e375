import { kindOf } from "./types";
import type { ItemKind, TrashScope, VaultItem, ViewCount, ViewId } from "./types";

const fixedViews: ReadonlySet<string> = new Set([
  "all",
  "pinned",
  "recent",
  "uncategorized",
  "trash",
]);
const folderPrefix = "folder:";

/** Product filter entry that admits every item. */
export const ALL_PRODUCTS = "全部产品";

export function matchesProduct(item: VaultItem, productFilter: string): boolean {
  if (productFilter === ALL_PRODUCTS) return true;
  return item.snippetMeta?.productGroups?.includes(productFilter) ?? false;
}

export function folderView(name: string): ViewId {
  return `folder:${name}`;
}

/** The folder name of a `folder:` view, or undefined for any other view. */
export function folderOfView(view: string): string | undefined {
  return view.startsWith(folderPrefix) ? view.slice(folderPrefix.length) : undefined;
}

export function isTrashed(item: Pick<VaultItem, "deletedAt">): boolean {
  const at = item.deletedAt;
  return typeof at === "number" && Number.isFinite(at) && at > 0;
}

export function itemsOfKind(
  items: readonly VaultItem[],
  kind: ItemKind,
  scope: TrashScope,
): VaultItem[] {
  const wantTrash = scope === "trash";
  return items.filter((item) => kindOf(item) === kind && isTrashed(item) === wantTrash);
}

export function hasBeenUsed(item: Pick<VaultItem, "lastUsedAt">): boolean {
  return typeof item.lastUsedAt === "number" && item.lastUsedAt > 0;
}

/** Whether the view admits the item; the caller has already chosen live or trashed items. */
export function matchesView(item: VaultItem, view: ViewId): boolean {
  switch (view) {
    case "all":
    case "trash":
      return true;
    case "pinned":
      return item.pinned === true;
    case "recent":
      return hasBeenUsed(item);
    case "uncategorized":
      return typeof item.folder !== "string" || item.folder.trim() === "";
  }
  const folder = folderOfView(view);
  return folder !== undefined && item.folder === folder;
}

export function viewCounts(items: readonly VaultItem[], kind: ItemKind): ViewCount[] {
  const live = itemsOfKind(items, kind, "active");
  return [
    { id: "all", label: kind === "snippet" ? "全部话术" : "全部", count: live.length },
    { id: "pinned", label: "收藏", count: live.filter((item) => item.pinned === true).length },
    { id: "recent", label: "最近", count: live.filter(hasBeenUsed).length },
  ];
}

export function viewAllowsAdd(view: ViewId): boolean {
  return view !== "pinned" && view !== "recent" && view !== "trash";
}

export function validateView(folderNames: readonly string[], view: string): ViewId {
  if (fixedViews.has(view)) return view as ViewId;
  const folder = folderOfView(view);
  return folder !== undefined && folderNames.includes(folder) ? folderView(folder) : "all";
}

/** As `validateView`; snippets have no unfiled view. */
export function viewForKind(kind: ItemKind, folderNames: readonly string[], view: string): ViewId {
  const valid = validateView(folderNames, view);
  return kind === "snippet" && valid === "uncategorized" ? "all" : valid;
}
