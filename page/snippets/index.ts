// The snippet product: the list and its rows, the inline editor, the placeholder fill with its
// value memory, and the hooks that hold the browsing state and every list operation. The window
// hands them the kind, the view and its dialogs' state; see useSnippets.
export { useSnippets, type SnippetDependencies, type Snippets } from "./useSnippets";
export { useSnippetEditor, type SnippetEditor } from "./useSnippetEditor";
export { useListKeys, type ListKeyContext } from "./useListKeys";
export { useUndoOffer } from "./useUndoOffer";
export { useTrashPurge } from "./useTrashPurge";
export { useSampleSnippets } from "./useSampleSnippets";
export { useSnippetFolderSettings } from "./useSnippetFolderSettings";
export { SnippetList, type SnippetListProps } from "./SnippetList";
export { SnippetMiniList, type SnippetMiniListProps } from "./SnippetMiniList";
export { DeleteConfirmDialog, type DeleteConfirmDialogProps } from "./DeleteConfirmDialog";
export { ItemEditor, type AiAction, type ItemEditorProps } from "./editor";
export { SidebarFolderRow, type SidebarFolderRowProps } from "./list";
export { isBlankQuery, rowReorderBlock, type ReorderBlock } from "./visible";
export { undoOfferText } from "./messages";
export type { DeleteRequest } from "./useTrashActions";
export type { FolderMenuState, FolderRename, NewFolderForm } from "./useFolderOps";
