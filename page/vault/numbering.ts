import type { VaultItem } from "./types";

const numberPattern = /^QL-(\d+)$/;

/** Truncated safe integer of at least 1; anything else (NaN, Infinity, huge values) gives 1. */
function positiveWhole(value: unknown): number {
  if (typeof value !== "number") return 1;
  const whole = Math.trunc(value);
  return Number.isSafeInteger(whole) && whole >= 1 ? whole : 1;
}

/** Stored form: "QL-" and the number padded to four digits. */
export function formatSnippetNumber(n: number): string {
  return "QL-" + String(positiveWhole(n)).padStart(4, "0");
}

/** The number of an exact "QL-<digits>" text, or 0. */
export function parseSnippetNumber(value: unknown): number {
  if (typeof value !== "string") return 0;
  const match = numberPattern.exec(value);
  if (!match) return 0;
  const n = Number(match[1]);
  return Number.isSafeInteger(n) && n > 0 ? n : 0;
}

/** The shown form of a number of at least 1: "#" and the number padded to three digits. */
export function shownSnippetNumber(n: number): string {
  return "#" + String(n).padStart(3, "0");
}

/** Shown form: "#" and the number padded to three digits. */
export function displaySnippetNumber(value: unknown): string {
  const n = parseSnippetNumber(value);
  if (n > 0) return shownSnippetNumber(n);
  return typeof value === "string" ? value : "";
}

export interface Renumbered {
  items: VaultItem[];
  nextSnippetNumber: number;
}

/**
 * Gives every snippet a unique number. The first holder of a contested number keeps it, and
 * new numbers always lie above every number in use, so a deleted snippet's number never returns.
 */
export function renumberSnippets(items: readonly VaultItem[], next: unknown = 1): Renumbered {
  let highest = 0;
  for (const item of items) {
    if (item.kind === "snippet")
      highest = Math.max(highest, parseSnippetNumber(item.snippetNumber));
  }
  let n = Math.max(1, positiveWhole(next), highest + 1);
  const taken = new Set<string>();
  const claim = (): string => {
    for (;;) {
      // Only reachable with absurd stored numbers; reuse the lowest free one rather than loop.
      if (n > Number.MAX_SAFE_INTEGER) n = 1;
      const text = formatSnippetNumber(n);
      n += 1;
      if (!taken.has(text)) return text;
    }
  };
  const result = items.map((item) => {
    if (item.kind !== "snippet") {
      if (!("snippetNumber" in item)) return item;
      const copy = { ...item };
      delete copy.snippetNumber;
      return copy;
    }
    const current = item.snippetNumber;
    if (typeof current === "string" && parseSnippetNumber(current) > 0 && !taken.has(current)) {
      taken.add(current);
      return item;
    }
    const assigned = claim();
    taken.add(assigned);
    return { ...item, snippetNumber: assigned };
  });
  return { items: result, nextSnippetNumber: n };
}
