// The visible list of the hub and the rows that are selected and expanded in it.
import { filterNotes, rankByEnglishWords, rankSnippets } from "../vault/search/search";
import type { ItemKind, VaultItem, ViewId } from "../vault/types";
import { ALL_PRODUCTS, itemsOfKind, matchesProduct, matchesView } from "../vault/views";

export const RECENT_LIMIT = 50;

export interface VisibleInputs {
  items: readonly VaultItem[];
  kind: ItemKind;
  view: ViewId;
  query: string;
  searchAllFolders: boolean;
  englishSearch: boolean;
  productFilter: string;
}

export function isBlankQuery(query: string): boolean {
  return query.trim() === "";
}

/** A search that spans folders looks at the whole kind, except in the trash. */
export function effectiveView(view: ViewId, query: string, searchAllFolders: boolean): ViewId {
  return view !== "trash" && !isBlankQuery(query) && searchAllFolders ? "all" : view;
}

const lastUseOf = (item: VaultItem) =>
  typeof item.lastUsedAt === "number" && Number.isFinite(item.lastUsedAt) ? item.lastUsedAt : 0;

export function visibleItems(input: VisibleInputs): VaultItem[] {
  const { kind, view, query, productFilter } = input;
  const trash = view === "trash";
  const shown = effectiveView(view, query, input.searchAllFolders);
  let list = itemsOfKind(input.items, kind, trash ? "trash" : "active").filter((item) =>
    matchesView(item, shown),
  );
  if (kind === "snippet" && !trash && productFilter !== ALL_PRODUCTS) {
    list = list.filter((item) => matchesProduct(item, productFilter));
  }
  const searching = !isBlankQuery(query);
  if (searching) {
    if (kind === "snippet") {
      list = input.englishSearch ? rankByEnglishWords(list, query) : rankSnippets(list, query);
    } else {
      list = filterNotes(list, query);
    }
  }
  if (shown === "recent") {
    return list
      .map((item, index) => ({ item, index }))
      .sort((a, b) => lastUseOf(b.item) - lastUseOf(a.item) || a.index - b.index)
      .slice(0, RECENT_LIMIT)
      .map(({ item }) => item);
  }
  if (searching && kind === "snippet") return list;
  return [...list.filter((item) => item.pinned === true), ...list.filter((i) => i.pinned !== true)];
}

export function clampIndex(index: number, count: number): number {
  if (count <= 0) return 0;
  return Math.min(Math.max(0, Math.trunc(index) || 0), count - 1);
}

/** The row of the open card when it is listed, else the cursor within the list. */
export function selectedIndexOf(visible: readonly VaultItem[], openCard: string, cursor: number) {
  const at = openCard === "" ? -1 : visible.findIndex((item) => item.id === openCard);
  return at >= 0 ? at : clampIndex(cursor, visible.length);
}

export function collapsedKeyOf(cursor: number, view: ViewId, kind: ItemKind, query: string) {
  return [String(cursor), view, kind, query].join("|");
}

export interface ExpandedInputs {
  visible: readonly VaultItem[];
  openCard: string;
  cursor: number;
  collapsedKey: string;
  view: ViewId;
  kind: ItemKind;
  query: string;
  bulkMode: boolean;
}

/** Id of the expanded row, or empty. A search opens its selected row unless the user closed it. */
export function expandedRowId(input: ExpandedInputs): string {
  const { visible, openCard } = input;
  if (input.bulkMode) return "";
  if (openCard !== "" && visible.some((item) => item.id === openCard)) return openCard;
  if (isBlankQuery(input.query) || visible.length === 0) return "";
  if (input.collapsedKey === collapsedKeyOf(input.cursor, input.view, input.kind, input.query)) {
    return "";
  }
  return visible[selectedIndexOf(visible, openCard, input.cursor)]?.id ?? "";
}

export type ReorderBlock = "" | "search" | "recent" | "trash" | "dialog";

/**
 * Why rows cannot be dragged, or empty when they can. The product filter does not block: the
 * reorder then acts within the filtered rows. The `recent` view is ordered by time, not by hand.
 */
export function rowReorderBlock(
  view: ViewId,
  query: string,
  searchAllFolders: boolean,
  dialogOpen: boolean,
): ReorderBlock {
  if (dialogOpen) return "dialog";
  if (view === "trash") return "trash";
  if (!isBlankQuery(query)) return "search";
  if (effectiveView(view, query, searchAllFolders) === "recent") return "recent";
  return "";
}

export const REORDER_OK_TITLE = "按住拖动，点一下可上移下移";
export const REORDER_SEARCH_TITLE = "清除搜索和筛选后可排序";
export const REORDER_RECENT_TITLE = "最近使用按时间排列，不能手动排序";

export function reorderTitle(block: ReorderBlock): string {
  if (block === "") return REORDER_OK_TITLE;
  return block === "recent" ? REORDER_RECENT_TITLE : REORDER_SEARCH_TITLE;
}
