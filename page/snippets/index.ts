// The snippet product: the list and its rows, the inline editor, the placeholder fill with its
// value memory, and the hooks that hold the browsing state and every list operation. The window
// hands them the kind, the view and its dialogs' state; see useSnippets.
export { useSnippets, type Snippets, type ViewEntry } from "./useSnippets";
export { useSnippetEditor } from "./useSnippetEditor";
export { useListKeys } from "./useListKeys";
export { useUndoOffer } from "./useUndoOffer";
export { useTrashPurge } from "./useTrashPurge";
export { useSampleSnippets } from "./useSampleSnippets";
export { useSnippetFolderSettings } from "./useSnippetFolderSettings";
export { SnippetList } from "./SnippetList";
export { SnippetMiniList } from "./SnippetMiniList";
export { DeleteConfirmDialog } from "./DeleteConfirmDialog";
export { ItemEditor, type AiAction } from "./editor";
export { SidebarFolderRow } from "./list";
export { isBlankQuery, rowReorderBlock } from "./visible";
export { undoOfferText } from "./messages";
