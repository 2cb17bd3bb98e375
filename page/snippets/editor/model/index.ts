// The editor's pure model: the working copy, its limits, the highlight marks, the AI result and
// the save payload.
export { beginAi, canRunAi, finishAi, undoAi, type AiRunResult } from "./ai";
export {
  applyHighlight,
  beginSave,
  canSubmit,
  createEditorDraft,
  failSave,
  setDraftField,
  setDraftSummary,
  setDraftText,
  textHint,
  textToCopyAfterSave,
  type AiAction,
  type EditorDraft,
  type EditorOpening,
} from "./draft";
export { unwrapHighlight, wrapHighlight, type HighlightResult } from "./highlight";
export {
  CHINESE_TEXT_ROWS,
  FALLBACK_LINE_HEIGHT_PX,
  FOLDER_MAX_LENGTH,
  GROW_MAX_LINES,
  GROW_MIN_LINES,
  SUMMARY_LIMIT_NOTE,
  TEXT_AREA_ROWS,
  TITLE_MAX_LENGTH,
  USAGE_NOTE_ROWS,
} from "./limits";
export { applyEditorSave, buildSavePayload, type EditorSavePayload } from "./save";
