import type { VaultItem } from "./types";

const isPinned = (item: VaultItem): boolean => item.pinned === true;

/**
 * Moves item A to the place of item B among the visible items. Only the slots of the full list
 * that hold visible items are refilled, so hidden items (filtered out by a search) keep theirs.
 * Returns the input list itself when nothing moves.
 */
export function moveWithinPinGroup(
  items: VaultItem[],
  visibleIds: Iterable<string>,
  idA: string,
  idB: string,
): VaultItem[] {
  if (idA === idB) return items;
  const visible = new Set(visibleIds);
  const slots: number[] = [];
  items.forEach((item, index) => {
    if (visible.has(item.id)) slots.push(index);
  });
  const visibleItems = slots.map((slot) => items[slot]!);
  const from = visibleItems.findIndex((item) => item.id === idA);
  const to = visibleItems.findIndex((item) => item.id === idB);
  if (from < 0 || to < 0) return items;
  if (isPinned(visibleItems[from]!) !== isPinned(visibleItems[to]!)) return items;
  const reordered = moveIndex(visibleItems, from, to);
  const result = items.slice();
  slots.forEach((slot, k) => {
    result[slot] = reordered[k]!;
  });
  return result;
}

/** One step up (-1) or down (+1) among the visible items that share the item's pinned state. */
export function moveByStep(
  items: VaultItem[],
  visibleIds: Iterable<string>,
  id: string,
  step: -1 | 1,
): VaultItem[] {
  const visible = new Set(visibleIds);
  const self = items.find((item) => item.id === id && visible.has(item.id));
  if (!self) return items;
  const group = items.filter((item) => visible.has(item.id) && isPinned(item) === isPinned(self));
  const index = group.findIndex((item) => item.id === id);
  const neighbour = group[index + step];
  if (!neighbour) return items;
  return moveWithinPinGroup(
    items,
    group.map((item) => item.id),
    id,
    neighbour.id,
  );
}

export interface MoveAvailability {
  up: boolean;
  down: boolean;
}

/** For each id, whether a step up or down is possible inside its pin group. */
export function moveAvailability(items: readonly VaultItem[]): Map<string, MoveAvailability> {
  const seen = new Set<string>();
  const pinned: string[] = [];
  const unpinned: string[] = [];
  for (const item of items) {
    if (seen.has(item.id)) continue;
    seen.add(item.id);
    (isPinned(item) ? pinned : unpinned).push(item.id);
  }
  const result = new Map<string, MoveAvailability>();
  for (const group of [pinned, unpinned]) {
    group.forEach((id, index) => {
      result.set(id, { up: index > 0, down: index < group.length - 1 });
    });
  }
  return result;
}

/** Moves name a to the place of name b; the input list itself when nothing moves. */
export function arrayMove<T>(list: T[], a: T, b: T): T[] {
  if (a === b) return list;
  const from = list.indexOf(a);
  const to = list.indexOf(b);
  if (from < 0 || to < 0) return list;
  return moveIndex(list, from, to);
}

export function arrayMoveByStep<T>(list: T[], a: T, step: -1 | 1): T[] {
  const index = list.indexOf(a);
  if (index < 0) return list;
  const neighbourIndex = index + step;
  if (neighbourIndex < 0 || neighbourIndex >= list.length) return list;
  return arrayMove(list, a, list[neighbourIndex]!);
}

/** Dragging to reorder is offered only while no search narrows the list. */
export function canReorder(query: string, productFilter: string): boolean {
  return query.trim() === "" && productFilter.trim() !== "";
}

function moveIndex<T>(list: readonly T[], from: number, to: number): T[] {
  const result = list.slice();
  const [moved] = result.splice(from, 1);
  result.splice(to, 0, moved!);
  return result;
}
