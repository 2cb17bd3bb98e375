// Reading a company library file: a document with `items`, or a bare array of items.
import { productGroupsOf } from "../import";
import { placeholderNames } from "../vault/placeholders";
import { mapStage } from "../vault/stages";
import { DEFAULT_LIBRARY_FOLDER, type SharedLibraryItem } from "./content";
import { NOT_A_LIBRARY } from "./messages";

export interface ParsedLibrary {
  items: SharedLibraryItem[];
  skipped: number;
}

export class LibraryFormatError extends Error {
  constructor() {
    super(NOT_A_LIBRARY);
    this.name = "LibraryFormatError";
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function trimmed(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

function trimmedList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const list: string[] = [];
  for (const entry of value) {
    const text = trimmed(entry);
    if (text) list.push(text);
  }
  return list;
}

/** One file entry as a company phrase, or nothing when it lacks an id, a text or a label. */
export function parseLibraryItem(entry: unknown): SharedLibraryItem | undefined {
  if (!isRecord(entry)) return undefined;
  const id = trimmed(entry.id);
  const secret = trimmed(entry.secret);
  const label = trimmed(entry.label);
  if (!id || !secret || !label) return undefined;
  const rawProduct = trimmed(entry.rawProduct);
  const chineseText = trimmed(entry.chineseText);
  let productGroups = trimmedList(entry.productGroups);
  if (productGroups.length === 0 && rawProduct) productGroups = productGroupsOf(rawProduct);
  let placeholders = trimmedList(entry.placeholders);
  if (placeholders.length === 0) placeholders = placeholderNames(secret + "\n" + chineseText);
  return {
    id,
    folder: mapStage(trimmed(entry.folder)) || DEFAULT_LIBRARY_FOLDER,
    label,
    secret,
    note: trimmed(entry.note),
    summary: trimmed(entry.summary),
    scene: trimmed(entry.scene) || label,
    action: trimmed(entry.action),
    productGroups,
    rawProduct,
    chineseText,
    placeholders,
    requiredInputs: trimmedList(entry.requiredInputs),
    usageNote: trimmed(entry.usageNote),
    requiresVerification: entry.requiresVerification === true,
  };
}

/** The valid entries (the first of each id wins) and how many were dropped. */
export function parseLibrary(text: string): ParsedLibrary {
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    throw new LibraryFormatError();
  }
  const entries = Array.isArray(document)
    ? document
    : isRecord(document) && Array.isArray(document.items)
      ? document.items
      : undefined;
  if (!entries) throw new LibraryFormatError();
  const items: SharedLibraryItem[] = [];
  const ids = new Set<string>();
  let skipped = 0;
  for (const entry of entries) {
    const item = parseLibraryItem(entry);
    if (!item || ids.has(item.id)) {
      skipped += 1;
      continue;
    }
    ids.add(item.id);
    items.push(item);
  }
  return { items, skipped };
}
