import { isStandardStage, standardStages } from "./stages";
import { kindOf } from "./types";
import type { FolderColors, FolderLists, ItemKind, VaultData, VaultItem } from "./types";

export const folderNameLimit = 30;

export const folderMessages = {
  missing: "目录不存在",
  locked: "标准话术目录不能改名或删除，但可以改颜色",
  emptyName: "请输入目录名称",
  duplicate: "已有同名目录",
} as const;

export function snippetFolderNotEmptyMessage(count: number): string {
  return "目录里还有 " + count + " 条话术，请先移走再删除";
}

const colorPattern = /^#[0-9a-fA-F]{6}$/;

export function isFolderColor(value: unknown): value is string {
  return typeof value === "string" && colorPattern.test(value);
}

/** Trimmed and cut to 30 code points (trimmed again, so the result is stable). */
export function normalizeFolderName(name: unknown): string {
  if (typeof name !== "string") return "";
  const trimmed = name.trim();
  const points = Array.from(trimmed);
  return points.length <= folderNameLimit
    ? trimmed
    : points.slice(0, folderNameLimit).join("").trim();
}

/** Stored names followed by used ones: texts only, normalised, no empties, first of duplicates kept. */
export function mergeFolderList(stored: unknown, used: Iterable<unknown> = []): string[] {
  const result: string[] = [];
  const seen = new Set<string>();
  const add = (value: unknown) => {
    if (typeof value !== "string") return;
    const name = normalizeFolderName(value);
    if (name === "" || seen.has(name)) return;
    seen.add(name);
    result.push(name);
  };
  if (Array.isArray(stored)) stored.forEach(add);
  for (const value of used) add(value);
  return result;
}

/** As `mergeFolderList`; when a stage is missing, the seven stages lead in their fixed order. */
export function snippetFolderList(stored: unknown, used: Iterable<unknown> = []): string[] {
  const names = mergeFolderList(stored, used);
  const present = new Set(names);
  if (standardStages.every((stage) => present.has(stage))) return names;
  return [...standardStages, ...names.filter((name) => !isStandardStage(name))];
}

export function mergeFolders(a: FolderLists, b: FolderLists): FolderLists {
  return {
    secret: mergeFolderList(a.secret, b.secret),
    snippet: snippetFolderList(a.snippet, b.snippet),
  };
}

export function isLockedFolder(kind: ItemKind, name: string): boolean {
  return kind === "snippet" && isStandardStage(name);
}

export function lockedFolderMessage(kind: ItemKind, name: string): string {
  return isLockedFolder(kind, name) ? folderMessages.locked : "";
}

export interface FolderCreation {
  folders: FolderLists;
  folder: string;
  created: boolean;
}

export function createVaultFolder(
  folders: FolderLists,
  kind: ItemKind,
  name: unknown,
): FolderCreation {
  const folder = normalizeFolderName(name);
  if (folder === "") return { folders, folder: "", created: false };
  if (folders[kind].includes(folder)) return { folders, folder, created: false };
  const list = [...folders[kind], folder];
  return {
    folders: { ...folders, [kind]: kind === "snippet" ? snippetFolderList(list) : list },
    folder,
    created: true,
  };
}

export interface FolderChange {
  data: VaultData;
  error?: string;
}

export function renameVaultFolder(
  data: VaultData,
  kind: ItemKind,
  from: string,
  to: unknown,
): FolderChange {
  const list = data.folders[kind];
  const index = list.indexOf(from);
  if (index < 0) return { data, error: folderMessages.missing };
  if (isLockedFolder(kind, from)) return { data, error: folderMessages.locked };
  const target = normalizeFolderName(to);
  if (target === "") return { data, error: folderMessages.emptyName };
  if (target === from) return { data };
  if (list.includes(target)) return { data, error: folderMessages.duplicate };

  const items = data.items.map((item) => {
    if (kindOf(item) !== kind || item.folder !== from) return item;
    const moved: VaultItem = { ...item, folder: target };
    if (item.snippetMeta) moved.snippetMeta = { ...item.snippetMeta, stage: target };
    return moved;
  });
  const folders = { ...data.folders, [kind]: list.map((name) => (name === from ? target : name)) };
  const renamed = mapColorEntries(data.folderColors, kind, (entries) =>
    entries.map(([name, color]): [string, string] => [name === from ? target : name, color]),
  );
  return { data: withColors({ ...data, items, folders }, renamed) };
}

export interface FolderDeletion extends FolderChange {
  moved: number;
}

export function deleteVaultFolder(data: VaultData, kind: ItemKind, name: string): FolderDeletion {
  const list = data.folders[kind];
  if (!list.includes(name)) return { data, moved: 0, error: folderMessages.missing };
  if (isLockedFolder(kind, name)) return { data, moved: 0, error: folderMessages.locked };
  const inFolder = (item: VaultItem) => kindOf(item) === kind && item.folder === name;
  const held = data.items.filter(inFolder).length;
  if (kind === "snippet" && held > 0) {
    return { data, moved: 0, error: snippetFolderNotEmptyMessage(held) };
  }
  const items =
    held === 0
      ? data.items
      : data.items.map((item) => (inFolder(item) ? { ...item, folder: "" } : item));
  const folders = { ...data.folders, [kind]: list.filter((entry) => entry !== name) };
  const colors = mapColorEntries(data.folderColors, kind, (entries) =>
    entries.filter(([entry]) => entry !== name),
  );
  return { data: withColors({ ...data, items, folders }, colors), moved: held };
}

/** A valid colour is stored in lower case; any other value clears the chosen colour. */
export function setVaultFolderColor(
  data: VaultData,
  kind: ItemKind,
  name: string,
  color: unknown,
): VaultData {
  if (!data.folders[kind].includes(name)) return data;
  const colors = mapColorEntries(data.folderColors, kind, (entries) => {
    const others = entries.filter(([entry]) => entry !== name);
    if (!isFolderColor(color)) return others;
    const value = color.toLowerCase();
    const at = entries.findIndex(([entry]) => entry === name);
    if (at < 0) return [...others, [name, value]];
    return entries.map(([entry, old]): [string, string] => [entry, entry === name ? value : old]);
  });
  return withColors(data, colors);
}

/** The chosen colours of each kind, as own entries only (user names may be "__proto__"). */
export function colorEntries(colors: unknown, kind: ItemKind): [string, string][] {
  if (!isRecord(colors)) return [];
  const map = Object.hasOwn(colors, kind) ? colors[kind] : undefined;
  if (!isRecord(map)) return [];
  return Object.entries(map).filter(
    (entry): entry is [string, string] => typeof entry[1] === "string",
  );
}

/** The chosen colour of one folder, if any. */
export function chosenFolderColor(
  colors: FolderColors | undefined,
  kind: ItemKind,
  name: string,
): string | undefined {
  const map = colors?.[kind];
  return map && Object.hasOwn(map, name) ? map[name] : undefined;
}

/** Keeps valid colours of folders that exist; undefined when none survives. */
export function normalizeFolderColors(
  value: unknown,
  folders: FolderLists,
): FolderColors | undefined {
  const keep = (kind: ItemKind) => {
    const names = new Set(folders[kind]);
    return colorEntries(value, kind).filter(
      ([name, color]) => names.has(name) && isFolderColor(color),
    );
  };
  return colorsFrom(keep("secret"), keep("snippet"));
}

/** Incoming entries first; an existing entry wins over an incoming one of the same name. */
export function mergeFolderColors(
  existing: FolderColors | undefined,
  incoming: FolderColors | undefined,
): FolderColors | undefined {
  if (!existing && !incoming) return undefined;
  const merge = (kind: ItemKind) => {
    const map = new Map(colorEntries(incoming, kind));
    for (const [name, color] of colorEntries(existing, kind)) map.set(name, color);
    return [...map];
  };
  return colorsFrom(merge("secret"), merge("snippet"));
}

function colorsFrom(
  secret: [string, string][],
  snippet: [string, string][],
): FolderColors | undefined {
  if (secret.length === 0 && snippet.length === 0) return undefined;
  // fromEntries creates own properties, so a folder named "__proto__" stays a plain entry.
  return { secret: Object.fromEntries(secret), snippet: Object.fromEntries(snippet) };
}

function mapColorEntries(
  colors: FolderColors | undefined,
  kind: ItemKind,
  change: (entries: [string, string][]) => [string, string][],
): FolderColors | undefined {
  const secret = colorEntries(colors, "secret");
  const snippet = colorEntries(colors, "snippet");
  return kind === "secret"
    ? colorsFrom(change(secret), snippet)
    : colorsFrom(secret, change(snippet));
}

function withColors(data: VaultData, colors: FolderColors | undefined): VaultData {
  const result: VaultData = { ...data };
  if (colors) result.folderColors = colors;
  else delete result.folderColors;
  return result;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
