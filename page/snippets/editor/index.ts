/**
 * The inline item editor. The hub holds the working copy (useEditorSession),
 * so it survives the editor row being re-mounted while the editor stays open
 * across mode, view and query changes.
 *
 *   const editor = useEditorSession();
 *   openEditor(item?)  → editor.open({ item, kind, folders, defaultFolder })
 *   closeEditor()      → editor.close()
 *   <ItemList editor={editor.session && { itemId: editor.session.draft.itemId, node: (
 *     <ItemEditor
 *       sessionId={editor.session.id}       // opening focus runs once per session
 *       draft={editor.session.draft}
 *       setDraft={editor.setDraft}
 *       item={editor.session.item}          // as it was when the editor opened
 *       folders={folders of the draft's kind}
 *       productGroupsOf={…}                 // the phrase-table import's grouping
 *       onSave={saveEditorItem}             // commit, close, toast; reject on failure
 *       onCancel={closeEditor}
 *       onTrash={(item) => { closeEditor(); trashWithUndo(item); }}
 *       runAi={runAi}                       // optional; absent = rule-based organize only
 *       copyText? didCopy?                  // default: copyToClipboard, bridge didCopy
 *     />) }} />
 *
 * The editor handles Escape (closes unless saving), the save and
 * "保存并复制" paths (copying the typed text after a successful save for
 * items without snippet data), the save error texts of trySave, the highlight
 * blocks and the AI buttons. Model functions are in ./model.
 */
export { ItemEditor, type ItemEditorProps } from "./ItemEditor";
export { useEditorSession, type DraftUpdate, type EditorSession } from "./useEditorSession";
export { useAutosize, lineHeightOf } from "./useAutosize";
export * from "./model";
