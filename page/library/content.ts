// The thirteen content fields of a company phrase, as a vault snippet holds them.
import type { SnippetMeta, VaultItem } from "../vault/types";

export interface LibraryContent {
  label: string;
  secret: string;
  note: string;
  summary: string;
  scene: string;
  action: string;
  productGroups: string[];
  rawProduct: string;
  chineseText: string;
  placeholders: string[];
  requiredInputs: string[];
  usageNote: string;
  requiresVerification: boolean;
}

export interface SharedLibraryItem extends LibraryContent {
  id: string;
  folder: string;
}

/** The content fields in their fixed order (the hash and the file depend on it). */
export const CONTENT_FIELDS = [
  "label",
  "secret",
  "note",
  "summary",
  "scene",
  "action",
  "productGroups",
  "rawProduct",
  "chineseText",
  "placeholders",
  "requiredInputs",
  "usageNote",
  "requiresVerification",
] as const satisfies readonly (keyof LibraryContent)[];

export const DEFAULT_LIBRARY_FOLDER = "询盘接待";

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function texts(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((entry): entry is string => typeof entry === "string")
    : [];
}

/** The content of a snippet, missing fields read as empty. */
export function libraryContent(item: VaultItem): LibraryContent {
  const meta: Partial<SnippetMeta> = item.snippetMeta ?? {};
  return {
    label: text(item.label),
    secret: text(item.secret),
    note: text(item.note),
    summary: text(item.summary),
    scene: text(meta.scene),
    action: text(meta.action),
    productGroups: texts(meta.productGroups),
    rawProduct: text(meta.rawProduct),
    chineseText: text(meta.chineseText),
    placeholders: texts(meta.placeholders),
    requiredInputs: texts(meta.requiredInputs),
    usageNote: text(meta.usageNote),
    requiresVerification: meta.requiresVerification === true,
  };
}

/** Reads a stored pending content back into shape. */
export function contentOf(value: unknown): LibraryContent {
  const record = (typeof value === "object" && value !== null ? value : {}) as Record<
    string,
    unknown
  >;
  return libraryContent({
    id: "",
    label: text(record.label),
    secret: text(record.secret),
    note: text(record.note),
    summary: text(record.summary),
    snippetMeta: record as unknown as SnippetMeta,
  });
}

/** Writes the content into a snippet; its place, dates and link stay. */
export function applyLibraryContent(item: VaultItem, content: LibraryContent): VaultItem {
  const meta = item.snippetMeta;
  return {
    ...item,
    label: content.label,
    secret: content.secret,
    note: content.note,
    summary: content.summary,
    snippetMeta: {
      ...meta,
      stage: meta?.stage || item.folder || DEFAULT_LIBRARY_FOLDER,
      scene: content.scene,
      action: content.action,
      productGroups: [...content.productGroups],
      rawProduct: content.rawProduct,
      chineseText: content.chineseText,
      placeholders: [...content.placeholders],
      requiredInputs: [...content.requiredInputs],
      usageNote: content.usageNote,
      requiresVerification: content.requiresVerification,
    },
  };
}

export function pickContent(item: LibraryContent): LibraryContent {
  const content = {} as Record<string, unknown>;
  for (const field of CONTENT_FIELDS) content[field] = item[field];
  return content as unknown as LibraryContent;
}
