// The month's compression count and the rotation of the default service keys, both kept in
// local storage and reset by the local calendar month. Write failures are ignored: a lost
// count never stops a picture from being added.
import { KEY_TINIFY_ROTATION, KEY_TINIFY_USAGE } from "../../storage/storageKeys";

export const MONTHLY_COMPRESSIONS = 100;

export interface KeyRotation {
  month: string;
  next: number;
  bad: number[];
}

/** The local calendar month as "YYYY-MM". */
export function monthKey(now: Date): string {
  return (
    now.getFullYear().toString().padStart(4, "0") +
    "-" +
    String(now.getMonth() + 1).padStart(2, "0")
  );
}

function readJson(storage: Storage, key: string): Record<string, unknown> | undefined {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(key) ?? "");
    return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)
      ? (parsed as Record<string, unknown>)
      : undefined;
  } catch {
    return undefined;
  }
}

function writeJson(storage: Storage, key: string, value: unknown): void {
  try {
    storage.setItem(key, JSON.stringify(value));
  } catch {
    // A full or refused storage keeps the older value.
  }
}

export function monthlyCompressions(storage: Storage, now: Date): number {
  const usage = readJson(storage, KEY_TINIFY_USAGE);
  if (!usage || usage.month !== monthKey(now)) return 0;
  const count = usage.count;
  return typeof count === "number" && Number.isInteger(count) && count > 0 ? count : 0;
}

export function countCompression(storage: Storage, now: Date): void {
  writeJson(storage, KEY_TINIFY_USAGE, {
    month: monthKey(now),
    count: monthlyCompressions(storage, now) + 1,
  });
}

export function readRotation(storage: Storage, now: Date): KeyRotation {
  const month = monthKey(now);
  const stored = readJson(storage, KEY_TINIFY_ROTATION);
  if (
    !stored ||
    stored.month !== month ||
    !Number.isInteger(stored.next) ||
    !Array.isArray(stored.bad)
  ) {
    return { month, next: 0, bad: [] };
  }
  const bad = (stored.bad as unknown[]).filter((entry): entry is number => Number.isInteger(entry));
  return { month, next: stored.next as number, bad };
}

/** The key indices to try, starting at `next`, without the bad ones unless all are bad. */
export function rotationOrder(rotation: KeyRotation, count: number): number[] {
  if (count <= 0) return [];
  const start = ((rotation.next % count) + count) % count;
  const all = Array.from({ length: count }, (_, i) => (start + i) % count);
  const good = all.filter((index) => !rotation.bad.includes(index));
  return good.length > 0 ? good : all;
}

export function advanceRotation(storage: Storage, now: Date, used: number, count: number): void {
  const rotation = readRotation(storage, now);
  writeJson(storage, KEY_TINIFY_ROTATION, { ...rotation, next: (used + 1) % count });
}

export function markKeyBad(storage: Storage, now: Date, index: number): void {
  const rotation = readRotation(storage, now);
  if (rotation.bad.includes(index)) return;
  writeJson(storage, KEY_TINIFY_ROTATION, { ...rotation, bad: [...rotation.bad, index] });
}
