import {
  colorEntries,
  mergeFolderColors,
  mergeFolderList,
  mergeFolders,
  normalizeFolderColors,
  snippetFolderList,
} from "./folders";
import { renumberSnippets } from "./numbering";
import { standardStages } from "./stages";
import { joinSecret, parseSecretSegments } from "./text";
import { kindOf } from "./types";
import type { FolderColors, FolderLists, ItemKind, VaultData, VaultItem } from "./types";
import { isTrashed } from "./views";

/** A stored item list held something that is not an item record. */
export class VaultShapeError extends Error {
  constructor(message = "vault item is not an object") {
    super(message);
    this.name = "VaultShapeError";
  }
}

/** Brings one stored item to the current shape; an item already in shape is returned as is. */
export function migrateItem(item: VaultItem): VaultItem {
  let result = item;
  const meta = item.snippetMeta;
  if (isRecord(meta) && Object.hasOwn(meta, "priority")) {
    const copy: Record<string, unknown> = { ...meta };
    delete copy.priority;
    result = { ...result, snippetMeta: copy as unknown as VaultItem["snippetMeta"] };
  }
  if (Object.hasOwn(item, "secretSegments")) {
    const pair = parseSecretSegments(item.secretSegments);
    if (pair) {
      const secret = joinSecret(pair);
      if (secret !== item.secret) result = { ...result, secret, secretSegments: pair };
    } else {
      result = { ...result };
      delete result.secretSegments;
    }
  }
  return result;
}

/** Turns any stored or computed shape into the canonical document. */
export function normalizeVault(value: unknown): VaultData {
  const source = isRecord(value) ? value : undefined;
  const rawItems: unknown[] = Array.isArray(value)
    ? value
    : source && Array.isArray(source.items)
      ? source.items
      : [];
  const migrated = rawItems.map((raw) => {
    if (!isRecord(raw)) throw new VaultShapeError();
    return migrateItem(raw as unknown as VaultItem);
  });
  const { items, nextSnippetNumber } = renumberSnippets(migrated, source?.nextSnippetNumber);

  const storedFolders = isRecord(source?.folders) ? source.folders : {};
  const noteFolders: unknown[] = [];
  const snippetFolders: unknown[] = [];
  for (const item of items) {
    (kindOf(item) === "snippet" ? snippetFolders : noteFolders).push(item.folder);
  }
  const folders: FolderLists = {
    secret: mergeFolderList(ownValue(storedFolders, "secret"), noteFolders),
    snippet: snippetFolderList(ownValue(storedFolders, "snippet"), snippetFolders),
  };

  const result: VaultData = { items, folders, nextSnippetNumber };
  const folderColors = normalizeFolderColors(source?.folderColors, folders);
  if (folderColors) result.folderColors = folderColors;
  const sharedSeen = uniqueTexts(source?.sharedSeen);
  if (sharedSeen.length > 0) result.sharedSeen = sharedSeen;
  return result;
}

export function buildVault(
  items: readonly VaultItem[],
  folders: Partial<FolderLists> | undefined,
  next = 1,
  colors?: FolderColors,
  sharedSeen?: readonly string[],
): VaultData {
  return normalizeVault({
    items,
    folders,
    nextSnippetNumber: next,
    folderColors: colors,
    sharedSeen,
  });
}

/** The part of the document that belongs to one kind. */
export function vaultSubsetForKind(data: unknown, kind: ItemKind): VaultData {
  const full = normalizeVault(data);
  const result: VaultData = {
    items: full.items.filter((item) => kindOf(item) === kind),
    folders: {
      secret: kind === "secret" ? full.folders.secret : [],
      snippet: kind === "snippet" ? full.folders.snippet : [...standardStages],
    },
    nextSnippetNumber: kind === "snippet" ? full.nextSnippetNumber : 1,
  };
  const entries = colorEntries(full.folderColors, kind);
  if (entries.length > 0) {
    const own = Object.fromEntries(entries);
    result.folderColors =
      kind === "secret" ? { secret: own, snippet: {} } : { secret: {}, snippet: own };
  }
  if (kind === "snippet" && full.sharedSeen) result.sharedSeen = full.sharedSeen;
  return result;
}

export type ImportMode = "replace" | "merge";

export interface ImportResult {
  data: VaultData;
  count: number;
}

/**
 * Brings an imported document into the current one. Ids stay unique: an imported item whose id is
 * already in use gets a fresh one from `newId`.
 */
export function mergeImport(
  current: VaultData,
  imported: unknown,
  mode: ImportMode,
  newId: () => string,
  scope?: ItemKind,
): ImportResult {
  const incoming = scope ? vaultSubsetForKind(imported, scope) : normalizeVault(imported);
  if (mode === "replace") {
    if (!scope) return { data: incoming, count: incoming.items.length };
    return { data: replaceKind(current, incoming, scope, newId), count: incoming.items.length };
  }
  return mergeItems(current, incoming, newId);
}

function replaceKind(
  current: VaultData,
  incoming: VaultData,
  scope: ItemKind,
  newId: () => string,
): VaultData {
  const other: ItemKind = scope === "snippet" ? "secret" : "snippet";
  const kept = current.items.filter((item) => kindOf(item) === other);
  const usedIds = new Set(kept.map((item) => item.id));
  const taken = incoming.items.map((item) => withFreeId(item, usedIds, newId));
  const colors = {
    [scope]: Object.fromEntries(colorEntries(incoming.folderColors, scope)),
    [other]: Object.fromEntries(colorEntries(current.folderColors, other)),
  } as unknown as FolderColors;
  return normalizeVault({
    items: [...taken, ...kept],
    folders: { [scope]: incoming.folders[scope], [other]: current.folders[other] },
    nextSnippetNumber: scope === "snippet" ? incoming.nextSnippetNumber : current.nextSnippetNumber,
    folderColors: colors,
    sharedSeen:
      scope === "snippet"
        ? [...(current.sharedSeen ?? []), ...(incoming.sharedSeen ?? [])]
        : current.sharedSeen,
  });
}

/** Two items with the same key are the same content. */
export function duplicateKey(item: Pick<VaultItem, "kind" | "label" | "secret">): string {
  return kindOf(item) + "\u0000" + String(item.label) + "\u0000" + String(item.secret);
}

function mergeItems(current: VaultData, incoming: VaultData, newId: () => string): ImportResult {
  const liveKeys = new Set<string>();
  for (const item of current.items) if (!isTrashed(item)) liveKeys.add(duplicateKey(item));
  // First trashed item per key without a live twin: a live import of that key brings it back.
  const revivable = new Map<string, VaultItem>();
  for (const item of current.items) {
    const key = duplicateKey(item);
    if (isTrashed(item) && !liveKeys.has(key) && !revivable.has(key)) revivable.set(key, item);
  }
  const presentKeys = new Set(current.items.map(duplicateKey));
  const usedIds = new Set(current.items.map((item) => item.id));
  const currentNumbers = new Set<string>();
  for (const item of current.items) {
    if (typeof item.snippetNumber === "string") currentNumbers.add(item.snippetNumber);
  }

  const revived = new Set<VaultItem>();
  const taken: VaultItem[] = [];
  for (const item of incoming.items) {
    const key = duplicateKey(item);
    const candidate = revivable.get(key);
    if (candidate && !isTrashed(item)) {
      revived.add(candidate);
      revivable.delete(key);
      continue;
    }
    if (presentKeys.has(key)) continue;
    presentKeys.add(key);
    let next = item;
    if (typeof item.snippetNumber === "string" && currentNumbers.has(item.snippetNumber)) {
      next = { ...next };
      delete next.snippetNumber;
    }
    taken.push(withFreeId(next, usedIds, newId));
  }

  const items = current.items.map((item) => {
    if (!revived.has(item)) return item;
    const restored = { ...item };
    delete restored.deletedAt;
    return restored;
  });
  const data = normalizeVault({
    items: [...taken, ...items],
    folders: mergeFolders(current.folders, incoming.folders),
    nextSnippetNumber: Math.max(current.nextSnippetNumber, incoming.nextSnippetNumber),
    folderColors: mergeFolderColors(current.folderColors, incoming.folderColors),
    sharedSeen: [...(current.sharedSeen ?? []), ...(incoming.sharedSeen ?? [])],
  });
  return { data, count: taken.length + revived.size };
}

function withFreeId(item: VaultItem, usedIds: Set<string>, newId: () => string): VaultItem {
  let result = item;
  while (usedIds.has(result.id)) result = { ...item, id: newId() };
  usedIds.add(result.id);
  return result;
}

function uniqueTexts(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  for (const entry of value) if (typeof entry === "string" && entry !== "") seen.add(entry);
  return [...seen];
}

function ownValue(record: Record<string, unknown>, key: string): unknown {
  return Object.hasOwn(record, key) ? record[key] : undefined;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
