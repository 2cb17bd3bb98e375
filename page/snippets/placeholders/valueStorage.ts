// Persistence of the pinned values and of the value strip's collapsed flag.
// Storage failures never reach the user: reads fall back, writes are dropped.
import { KEY_PINNED_VALUES, KEY_VALUES_COLLAPSED } from "../../storage/storageKeys";
import { parsePinnedValues, type PinnedValues } from "./valueMemory";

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
  return parsePinnedValues(read(storage, KEY_PINNED_VALUES));
}

export function savePinnedValues(
  pins: PinnedValues,
  storage: ValueStorage | undefined = defaultStorage(),
): void {
  write(storage, KEY_PINNED_VALUES, JSON.stringify(pins));
}

export function loadValuesCollapsed(storage: ValueStorage | undefined = defaultStorage()): boolean {
  return read(storage, KEY_VALUES_COLLAPSED) === "1";
}

export function saveValuesCollapsed(
  collapsed: boolean,
  storage: ValueStorage | undefined = defaultStorage(),
): void {
  write(storage, KEY_VALUES_COLLAPSED, collapsed ? "1" : "0");
}
