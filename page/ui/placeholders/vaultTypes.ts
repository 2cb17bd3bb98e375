// Local stand-ins for the vault item shapes this module reads. Replace with the
// vault module's own types once it exports them.

export type ItemKind = "snippet" | "secret";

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
