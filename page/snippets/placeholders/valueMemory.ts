// Recently used placeholder values (for this page's life) and pinned values
// (stored). Both map a name to at most three values.
import { isBuiltInOption } from "./fill";
import { entryOf, withEntry, withoutEntry, type NameMap } from "../../vault/nameMap";

/** Name → recently used values, newest first. */
export type ValueMemory = NameMap<readonly string[]>;
/** Name → pinned values, in the user's order. */
export type PinnedValues = NameMap<readonly string[]>;

export const VALUES_PER_NAME = 3;
/** Longest value, in code points, that can be pinned and read back. */
export const PINNED_VALUE_MAX_LENGTH = 200;

function listOf(map: NameMap<readonly string[]>, name: string): readonly string[] {
  return entryOf(map, name) ?? [];
}

function withList(
  map: NameMap<readonly string[]>,
  name: string,
  list: readonly string[],
): Record<string, readonly string[]> {
  return list.length > 0 ? withEntry(map, name, list) : withoutEntry(map, name);
}

/** The one rule for what a pin may hold, applied when pinning and when reading pins back. */
export function isPinnableValue(value: string): boolean {
  return value !== "" && value.trim() === value && [...value].length <= PINNED_VALUE_MAX_LENGTH;
}

export function firstValues(memory: ValueMemory): Record<string, string> {
  let first: Record<string, string> = {};
  for (const [name, list] of Object.entries(memory)) {
    if (list.length > 0) first = withEntry(first, name, list[0]);
  }
  return first;
}

export function isPinnedValue(pins: PinnedValues, name: string, value: string): boolean {
  return listOf(pins, name).includes(value);
}

/** Pinned values of the name, then remembered ones that are neither pinned nor built-in options. */
export function valueOptions(memory: ValueMemory, pins: PinnedValues, name: string): string[] {
  const pinned = listOf(pins, name);
  const recent = listOf(memory, name).filter(
    (value) => !pinned.includes(value) && !isBuiltInOption(name, value),
  );
  return [...pinned, ...recent].slice(0, VALUES_PER_NAME);
}

function rememberOne(
  list: readonly string[],
  value: string,
  pinned: readonly string[],
): readonly string[] {
  const next = [value, ...list.filter((entry) => entry !== value)];
  while (next.length > VALUES_PER_NAME) {
    const drop = next.findLastIndex((entry) => !pinned.includes(entry));
    if (drop < 0) break;
    next.splice(drop, 1);
  }
  return next.slice(0, VALUES_PER_NAME);
}

export function rememberValues(
  memory: ValueMemory,
  values: NameMap<string>,
  pins: PinnedValues,
): ValueMemory {
  let next = memory;
  for (const [name, raw] of Object.entries(values)) {
    const value = raw.trim();
    if (value === "") continue;
    const pinned = listOf(pins, name);
    if (isBuiltInOption(name, value) && !pinned.includes(value)) continue;
    next = withList(next, name, rememberOne(listOf(next, name), value, pinned));
  }
  return next;
}

export type PinResult = "empty" | "too-long" | "unpinned" | "full" | "pinned";

export interface PinChange {
  memory: ValueMemory;
  pins: PinnedValues;
  result: PinResult;
}

export function togglePinnedValue(
  memory: ValueMemory,
  pins: PinnedValues,
  name: string,
  rawValue: string,
): PinChange {
  const value = rawValue.trim();
  if (value === "") return { memory, pins, result: "empty" };
  const pinned = listOf(pins, name);
  if (pinned.includes(value)) {
    const nextPins = withList(
      pins,
      name,
      pinned.filter((entry) => entry !== value),
    );
    return { memory, pins: nextPins, result: "unpinned" };
  }
  if (pinned.length >= VALUES_PER_NAME) return { memory, pins, result: "full" };
  // A pin the reader would drop must not be stored: it would vanish at the next load.
  if (!isPinnableValue(value)) return { memory, pins, result: "too-long" };
  const nextPins = withEntry(pins, name, [...pinned, value]);
  const nextMemory = rememberValues(memory, { [name]: value }, nextPins);
  return { memory: nextMemory, pins: nextPins, result: "pinned" };
}

export function forgetValue(
  memory: ValueMemory,
  pins: PinnedValues,
  name: string,
  rawValue: string,
): { memory: ValueMemory; pins: PinnedValues } {
  const value = rawValue.trim();
  const drop = (list: readonly string[]) => list.filter((entry) => entry !== value);
  return {
    memory: withList(memory, name, drop(listOf(memory, name))),
    pins: withList(pins, name, drop(listOf(pins, name))),
  };
}

/**
 * Moves `moved` to `target`'s place among the name's options when both are
 * shown, differ and share their pinned state. Remembered values that are not
 * shown keep their order after the shown ones instead of being forgotten.
 */
export function reorderValue(
  memory: ValueMemory,
  pins: PinnedValues,
  name: string,
  moved: string,
  target: string,
): { memory: ValueMemory; pins: PinnedValues } {
  const unchanged = { memory, pins };
  const options = valueOptions(memory, pins, name);
  const from = options.indexOf(moved);
  const to = options.indexOf(target);
  if (from < 0 || to < 0 || from === to) return unchanged;
  if (isPinnedValue(pins, name, moved) !== isPinnedValue(pins, name, target)) return unchanged;

  const order = [...options];
  order.splice(from, 1);
  order.splice(to, 0, moved);

  const remembered = listOf(memory, name);
  const shownRemembered = order.filter((value) => remembered.includes(value));
  const hidden = remembered.filter((value) => !order.includes(value));
  const pinned = listOf(pins, name);
  return {
    memory: withList(memory, name, [...shownRemembered, ...hidden]),
    pins: withList(
      pins,
      name,
      order.filter((value) => pinned.includes(value)),
    ),
  };
}

/** Reads stored pins strictly; anything unreadable gives no pins. */
export function parsePinnedValues(stored: string | null | undefined): PinnedValues {
  if (typeof stored !== "string") return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return {};
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
  let pins: Record<string, readonly string[]> = {};
  for (const [name, list] of Object.entries(parsed)) {
    if (!Array.isArray(list)) continue;
    const values: string[] = [];
    for (const entry of list) {
      if (typeof entry !== "string") continue;
      const value = entry.trim();
      if (!isPinnableValue(value) || values.includes(value)) continue;
      values.push(value);
      if (values.length === VALUES_PER_NAME) break;
    }
    if (values.length > 0) pins = withEntry<readonly string[]>(pins, name, values);
  }
  return pins;
}
