// The editor's working copy and its changes. Every function returns a new copy.
import { narrowBlockNames } from "../../../vault/placeholders";
import { kindOf, type ItemKind, type VaultItem } from "../../../vault/types";
import type { HighlightResult } from "./highlight";
import {
  FIRST_STAGE_FOLDER,
  NEW_NOTE_COLOR,
  NEW_SNIPPET_COLOR,
  SUMMARY_MAX_LENGTH,
} from "./limits";
import { cutCodePoints } from "../../../vault/text";
import { resolveFolderName } from "./text";

export type AiAction = "polish" | "organize";
export type AiState = "idle" | AiAction;

export interface EditorDraft {
  kind: ItemKind;
  /** Id of the edited item; null for a new one. */
  itemId: string | null;
  /** The item had snippet data when the editor opened. */
  hasSnippetData: boolean;
  title: string;
  text: string;
  summary: string;
  chineseText: string;
  /** Product or business text (`rawProduct`). */
  product: string;
  usageNote: string;
  folder: string;
  /** Fixed while the editor is open. */
  color: string;
  saving: boolean;
  saveError: string;
  ai: AiState;
  aiNotice: string;
  /** Text before the last AI change, while it can be undone. */
  aiUndo: string | null;
  hintError: string;
  copyAfterSave: boolean;
}

export interface EditorOpening {
  /** The edited item; absent for a new one. */
  item?: VaultItem;
  /** The hub's kind, used for a new item. */
  kind: ItemKind;
  /** Folder names of the kind. */
  folders: readonly string[];
  /** The view's folder when the view is a folder. */
  defaultFolder?: string;
}

export function initialEditorFolder(
  kind: ItemKind,
  folders: readonly string[],
  itemFolder?: string,
  defaultFolder?: string,
): string {
  const candidates = [itemFolder, defaultFolder, kind === "snippet" ? FIRST_STAGE_FOLDER : ""];
  const name = candidates.map((value) => resolveFolderName(value ?? "")).find((v) => v !== "");
  if (name === undefined) return "";
  return kind === "secret" || folders.includes(name) ? name : "";
}

export function createEditorDraft({
  item,
  kind,
  folders,
  defaultFolder,
}: EditorOpening): EditorDraft {
  const draftKind = item ? kindOf(item) : kind;
  const meta = item?.snippetMeta;
  return {
    kind: draftKind,
    itemId: item?.id ?? null,
    hasSnippetData: meta !== undefined,
    title: item?.label ?? "",
    text: item?.secret ?? "",
    summary: item?.summary ?? "",
    chineseText: meta?.chineseText ?? "",
    product: meta?.rawProduct ?? "",
    usageNote: meta?.usageNote ?? "",
    folder: initialEditorFolder(draftKind, folders, item?.folder, defaultFolder),
    color: item?.color ?? (draftKind === "snippet" ? NEW_SNIPPET_COLOR : NEW_NOTE_COLOR),
    saving: false,
    saveError: "",
    ai: "idle",
    aiNotice: "",
    aiUndo: null,
    hintError: "",
    copyAfterSave: false,
  };
}

type PlainField = "title" | "chineseText" | "product" | "usageNote" | "folder";

export function setDraftField(draft: EditorDraft, field: PlainField, value: string): EditorDraft {
  return { ...draft, [field]: value };
}

/** Typing in the text discards the AI notice, the AI undo and the highlight hint. */
export function setDraftText(draft: EditorDraft, text: string): EditorDraft {
  return { ...draft, text, aiNotice: "", aiUndo: null, hintError: "" };
}

/** Without snippet data the tip line keeps at most 40 code points while typing. */
export function setDraftSummary(draft: EditorDraft, summary: string): EditorDraft {
  const kept = draft.hasSnippetData ? summary : cutCodePoints(summary, SUMMARY_MAX_LENGTH);
  return { ...draft, summary: kept };
}

export function applyHighlight(draft: EditorDraft, result: HighlightResult): EditorDraft {
  return result.ok ? setDraftText(draft, result.text) : { ...draft, hintError: result.message };
}

/** Names of the highlight blocks of the text, for the hint under it. */
export function highlightBlockNames(text: string): string[] {
  return narrowBlockNames(text);
}

export function textHint(draft: EditorDraft): string {
  if (draft.hintError !== "") return draft.hintError;
  const names = highlightBlockNames(draft.text);
  if (names.length > 0) return "高亮块：" + names.join("、") + "。复制时可以在这些位置填写。";
  return "想让某个词复制时能自己填？选中它，点「设为高亮」。";
}

/** A text of only spaces may be saved; an empty one may not. */
export function canSubmit(draft: EditorDraft): boolean {
  return !draft.saving && draft.title.trim() !== "" && draft.text !== "";
}

/** The draft while saving, or null when the submit does nothing. */
export function beginSave(draft: EditorDraft, copyAfterSave: boolean): EditorDraft | null {
  if (!canSubmit(draft)) return null;
  return { ...draft, saving: true, saveError: "", copyAfterSave };
}

export function failSave(draft: EditorDraft, error: string): EditorDraft {
  return { ...draft, saving: false, saveError: error };
}

/** The text to copy once the save succeeded; only for items that had no snippet data. */
export function textToCopyAfterSave(draft: EditorDraft): string | null {
  return draft.copyAfterSave && !draft.hasSnippetData ? draft.text : null;
}
