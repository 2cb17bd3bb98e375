// Pure decisions of the list rows.
import type { ItemKind, VaultItem, ViewId } from "../../vault/types";
import { entryOf, withEntry } from "../../vault/nameMap";
import { initialFillState, needsFill, type FillState } from "../placeholders/fill";
import { firstValues, type ValueMemory } from "../placeholders/valueMemory";

/** While a search spans folders each row names its folder. */
export function searchSpansFolders(
  query: string,
  searchAllFolders: boolean,
  view: ViewId,
): boolean {
  if (view === "pinned" || view === "recent") return true;
  return query.trim() !== "" && (searchAllFolders || view === "all");
}

export function hasChineseText(item: VaultItem): boolean {
  return (item.snippetMeta?.chineseText ?? "").trim() !== "";
}

/** Whether the expanded snippet shows inputs rather than a preview. */
export function showsFillArea(item: VaultItem): boolean {
  return needsFill(item) || hasChineseText(item);
}

/** The row's fill state: the hub's when it belongs to the item, else a fresh one. */
export function fillStateFor(
  fill: FillState | null | undefined,
  item: VaultItem,
  memory: ValueMemory,
): FillState {
  return fill && fill.itemId === item.id ? fill : initialFillState(item, firstValues(memory));
}

/** Typing a value: the name is no longer an unconfirmed memory. */
export function withTypedValue(fill: FillState, name: string, value: string): FillState {
  return {
    ...fill,
    values: withEntry(fill.values, name, value),
    remembered: fill.remembered.filter((entry) => entry !== name),
  };
}

export function currentValue(fill: FillState, name: string): string {
  return entryOf(fill.values, name) ?? "";
}

export const kindRowClass = (kind: ItemKind): string =>
  kind === "snippet" ? "snippet-row" : "secret-row";
