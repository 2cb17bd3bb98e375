// What the editor saves, and how a save lands in the item list.
import { placeholderNames } from "../../../vault/placeholders";
import type { ItemKind, SnippetMeta, VaultItem } from "../../../vault/types";
import type { EditorDraft } from "./draft";
import { cutNote, cutText } from "../../../vault/text";
import { SAVED_TOAST, SUMMARY_MAX_LENGTH } from "./limits";
import { resolveFolderName } from "./text";

/** The fields of an item that the editor writes. */
export interface EditorSavePayload {
  label: string;
  secret: string;
  note: string;
  color: string;
  kind: ItemKind;
  folder: string;
  summary: string;
  /** Absent: the saved item carries no snippet data. */
  snippetMeta?: SnippetMeta;
}

export interface SaveDependencies {
  /** Product groups recognised in a product text. */
  productGroupsOf: (product: string) => string[];
}

function summaryFor(draft: EditorDraft, hadSnippetData: boolean): string {
  if (draft.kind !== "snippet") return "";
  return hadSnippetData ? draft.summary.trim() : cutText(draft.summary, SUMMARY_MAX_LENGTH);
}

function snippetMetaFor(
  draft: EditorDraft,
  previous: SnippetMeta | undefined,
  folder: string,
  summary: string,
  deps: SaveDependencies,
): SnippetMeta | undefined {
  if (draft.kind !== "snippet") return undefined;
  const placeholders = placeholderNames(draft.text + "\n" + draft.chineseText);
  const common = {
    stage: folder,
    scene: draft.title.trim(),
    action: summary,
    chineseText: draft.chineseText,
    placeholders,
  };
  if (previous) {
    return {
      ...previous,
      ...common,
      productGroups: deps.productGroupsOf(draft.product),
      rawProduct: draft.product.trim(),
      usageNote: draft.usageNote.trim(),
    };
  }
  if (placeholders.length === 0 && draft.chineseText.trim() === "") return undefined;
  return {
    ...common,
    productGroups: [],
    rawProduct: "",
    requiredInputs: [],
    usageNote: "",
    requiresVerification: false,
  };
}

/** `item` is the edited item as it was when the editor opened; absent for a new one. */
export function buildSavePayload(
  draft: EditorDraft,
  item: VaultItem | undefined,
  deps: SaveDependencies,
): EditorSavePayload {
  const previousMeta = item?.snippetMeta;
  const folder = resolveFolderName(draft.folder);
  const summary = summaryFor(draft, previousMeta !== undefined);
  const note = draft.kind === "snippet" ? (item?.note ?? "") : cutNote(item?.note ?? "");
  const payload: EditorSavePayload = {
    label: draft.title.trim(),
    secret: draft.text,
    note,
    color: draft.color,
    kind: draft.kind,
    folder,
    summary,
  };
  const snippetMeta = snippetMetaFor(draft, previousMeta, folder, summary, deps);
  return snippetMeta ? { ...payload, snippetMeta } : payload;
}

export interface AppliedSave {
  items: VaultItem[];
  item: VaultItem;
  created: boolean;
}

/**
 * The list after the save: an edited item merged with the payload, or a new
 * item put first. An edit ends the two-part note form, which would otherwise
 * rebuild the text from its old parts.
 */
export function applyEditorSave(
  items: readonly VaultItem[],
  payload: EditorSavePayload,
  editingId: string | null,
  now: number,
  newId: () => string,
): AppliedSave {
  if (editingId === null) {
    const item: VaultItem = { id: newId(), ...payload, createdAt: now, updatedAt: now };
    return { items: [item, ...items], item, created: true };
  }
  const index = items.findIndex((entry) => entry.id === editingId);
  if (index < 0) throw new Error("edited item is no longer in the vault");
  const merged: VaultItem = { ...items[index], ...payload, updatedAt: now };
  delete merged.secretSegments;
  if (payload.snippetMeta === undefined) delete merged.snippetMeta;
  const next = [...items];
  next[index] = merged;
  return { items: next, item: merged, created: false };
}

export function savedToastText(created: boolean): string {
  return created ? SAVED_TOAST.created : SAVED_TOAST.updated;
}
