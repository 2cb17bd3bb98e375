// Shapes of the decrypted vault document and its items.

export type ItemKind = "snippet" | "secret";

export const itemKinds: readonly ItemKind[] = ["snippet", "secret"];

export interface SnippetMeta {
  stage: string;
  scene: string;
  action: string;
  productGroups: string[];
  rawProduct: string;
  chineseText?: string;
  placeholders: string[];
  requiredInputs: string[];
  usageNote: string;
  requiresVerification: boolean;
  sourceRow?: number;
}

/** Link of a snippet to the company phrase library; the library code owns its rules. */
export interface SharedLink {
  id: string;
  baseHash: string;
  pending?: { content: Record<string, unknown>; hash: string };
  retired?: boolean;
}

export interface VaultItem {
  id: string;
  kind?: ItemKind;
  label: string;
  secret: string;
  note?: string;
  summary?: string;
  color?: string;
  folder?: string;
  pinned?: boolean;
  createdAt?: number;
  updatedAt?: number;
  deletedAt?: number;
  lastUsedAt?: number;
  useCount?: number;
  snippetNumber?: string;
  secretSegments?: [string, string];
  snippetMeta?: SnippetMeta;
  shared?: SharedLink;
}

export interface FolderLists {
  secret: string[];
  snippet: string[];
}

/** Chosen folder colours per kind: folder name to "#rrggbb". */
export interface FolderColors {
  secret: Record<string, string>;
  snippet: Record<string, string>;
}

export interface VaultData {
  items: VaultItem[];
  folders: FolderLists;
  nextSnippetNumber: number;
  folderColors?: FolderColors;
  sharedSeen?: string[];
}

export type FixedViewId = "all" | "pinned" | "recent" | "uncategorized" | "trash";
export type FolderViewId = `folder:${string}`;
export type ViewId = FixedViewId | FolderViewId;

export type TrashScope = "active" | "trash";

export interface ViewCount {
  id: "all" | "pinned" | "recent";
  label: string;
  count: number;
}

export const newSnippetColor = "#ffcfa8";
export const newNoteColor = "#ffb02e";

/** A missing or unknown kind counts as a note. */
export function kindOf(item: Pick<VaultItem, "kind">): ItemKind {
  return item.kind === "snippet" ? "snippet" : "secret";
}

export function emptySnippetMeta(): SnippetMeta {
  return {
    stage: "",
    scene: "",
    action: "",
    productGroups: [],
    rawProduct: "",
    placeholders: [],
    requiredInputs: [],
    usageNote: "",
    requiresVerification: false,
  };
}
