/**
 * The inline item editor. The window holds the working copy (useEditorSession), so it survives
 * the editor row being re-mounted while the editor stays open across mode, view and query
 * changes; the list shows `ItemEditor` in its editor row.
 *
 * The editor handles Escape (closes unless saving), the save and "保存并复制" paths (copying the
 * typed text after a successful save for items without snippet data), the save error texts of
 * trySave, the highlight blocks and the AI buttons.
 */
export { ItemEditor } from "./ItemEditor";
export { useEditorSession } from "./useEditorSession";
export { applyEditorSave, type AiAction, type EditorSavePayload } from "./model";
