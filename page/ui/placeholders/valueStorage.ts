// Persistence of the pinned values and of the value strip's collapsed flag.
// Storage failures never reach the user: reads fall back, writes are dropped.
import { parsePinnedValues, type PinnedValues } from "./valueMemory";

export const PINNED_VALUES_KEY = "quillet.pinned-values.v1";
export const VALUES_COLLAPSED_KEY = "quillet.values-collapsed";

export type ValueStorage = Pick<Storage, "getItem" | "setItem">;

function defaultStorage(): ValueStorage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

function read(storage: ValueStorage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(storage: ValueStorage | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Quota or access errors: the next change writes again.
  }
}

export function loadPinnedValues(
  storage: ValueStorage | undefined = defaultStorage(),
): PinnedValues {
  return parsePinnedValues(read(storage, PINNED_VALUES_KEY));
}

export function savePinnedValues(
  pins: PinnedValues,
  storage: ValueStorage | undefined = defaultStorage(),
): void {
  write(storage, PINNED_VALUES_KEY, JSON.stringify(pins));
}

export function loadValuesCollapsed(storage: ValueStorage | undefined = defaultStorage()): boolean {
  return read(storage, VALUES_COLLAPSED_KEY) === "1";
}

export function saveValuesCollapsed(
  collapsed: boolean,
  storage: ValueStorage | undefined = defaultStorage(),
): void {
  write(storage, VALUES_COLLAPSED_KEY, collapsed ? "1" : "0");
}
