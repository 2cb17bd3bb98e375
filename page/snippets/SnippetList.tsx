// The full window's list over the snippet browser: rows, drag reordering and the inline editor.
import { useEffect, useMemo, type ReactNode } from "react";
import type { SharedLibraryHub } from "../library";
import { useDragReorder } from "../ui/components/useDragReorder";
import { prefersReducedMotion } from "../ui/motion";
import { useSortAnimation } from "../ui/motion/useSortAnimation";
import { neutralFolderColor } from "../vault/colors";
import { moveByStep, moveWithinPinGroup } from "../vault/ordering";
import type { ItemKind, ViewId } from "../vault/types";
import { rowElement } from "./dom";
import { ItemList, type ItemListActions } from "./list/ItemList";
import { useExpandedRowInView } from "./list/useExpandedRowInView";
import type { FolderChoice } from "./list/RowMenu";
import type { Snippets } from "./useSnippets";
import type { SnippetEditor } from "./useSnippetEditor";
import { reorderTitle, type ReorderBlock } from "./visible";

const COLLAPSE_EASE = "cubic-bezier(0.2, 0.8, 0.2, 1)";

/** Plays the collapse of rows that are closing and cancels it for rows that opened again. */
function useRowCollapse(collapsingIds: readonly string[], expandedId: string) {
  useEffect(() => {
    if (prefersReducedMotion()) return;
    const running: Animation[] = [];
    for (const id of collapsingIds) {
      if (id === expandedId) continue;
      const row = rowElement(id);
      const line = row?.querySelector<HTMLElement>(".row-line");
      if (!row || !line) continue;
      const style = getComputedStyle(row);
      const timing: KeyframeAnimationOptions = {
        duration: 220,
        easing: COLLAPSE_EASE,
        fill: "forwards",
      };
      running.push(
        row.animate(
          [
            {
              margin: style.margin,
              borderWidth: style.borderWidth,
              borderColor: style.borderColor,
              backgroundColor: style.backgroundColor,
              boxShadow: style.boxShadow,
            },
            {
              margin: "0px",
              borderWidth: "0px",
              borderColor: "transparent",
              backgroundColor: "transparent",
              boxShadow: "none",
            },
          ],
          timing,
        ),
        line.animate(
          [
            { height: line.offsetHeight + "px" },
            { height: row.classList.contains("snippet-row") ? "52px" : "44px" },
          ],
          timing,
        ),
      );
    }
    return () => running.forEach((animation) => animation.cancel());
  }, [collapsingIds, expandedId]);
}

export interface SnippetListProps {
  snippets: Snippets;
  editor: SnippetEditor;
  editorNode: ReactNode;
  kind: ItemKind;
  view: ViewId;
  reorderBlock: ReorderBlock;
  library?: Pick<SharedLibraryHub, "sharedMarkOf" | "renderSharedNotice"> | undefined;
  importSheet?: () => void;
  importBackup?: () => void;
  /** A drag ends when any of these changes (the dialogs of other features). */
  dragResets: readonly unknown[];
}

export function SnippetList({
  snippets,
  editor: editing,
  editorNode,
  kind,
  view,
  reorderBlock,
  library,
  importSheet,
  importBackup,
  dragResets,
}: SnippetListProps) {
  const visibleIds = useMemo(() => snippets.visible.map((item) => item.id), [snippets.visible]);
  const { prepareSortAnimation } = useSortAnimation();
  const drag = useDragReorder({
    enabled: reorderBlock === "",
    scope: "card",
    onDrop: (source, target) =>
      snippets.reorder.saveItemOrder((items) =>
        moveWithinPinGroup(items, visibleIds, source, target),
      ),
  });
  useEffect(() => {
    snippets.reorder.sortAnimationRef.current = prepareSortAnimation;
  }, [snippets.reorder.sortAnimationRef, prepareSortAnimation]);

  // A drag never outlives a change of what the list shows.
  const { cancelPointerDrag } = drag;
  const editorOpen = editing.session !== null;
  const newFolderOpen = snippets.folderOps.newFolder !== null;
  useEffect(() => {
    cancelPointerDrag();
  }, [
    cancelPointerDrag,
    view,
    kind,
    editorOpen,
    snippets.productFilter,
    snippets.query,
    snippets.trash.deleteRequest,
    snippets.placeholderFocused,
    newFolderOpen,
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's own reasons to end a drag, compared one by one
    ...dragResets,
  ]);

  useRowCollapse(snippets.collapsingIds, snippets.expandedId);
  // The row the user opened comes into view whole; the one a search opens by itself is left.
  useExpandedRowInView(snippets.expandedId === snippets.openCard ? snippets.expandedId : "");

  const folders: FolderChoice[] = useMemo(() => {
    const list = snippets.folders.map((name) => ({
      name,
      color: snippets.folderColors.get(name) ?? neutralFolderColor,
    }));
    return kind === "secret" ? [...list, { name: "", color: neutralFolderColor }] : list;
  }, [snippets.folders, snippets.folderColors, kind]);

  const actions: ItemListActions = {
    selectRow: snippets.selectRow,
    toggleChecked: (item) => snippets.bulk.toggleBulkItem(item.id),
    copyItem: (item, language) => void snippets.copy.copyItem(item, language),
    collapseExpandedRow: snippets.collapseExpandedRow,
    openEditor: (item) => editing.openEditor(item ?? undefined),
    togglePinned: (item) => {
      prepareSortAnimation("card");
      snippets.togglePinned(item);
    },
    toggleRowMenu: (item) =>
      snippets.setRowMenuId((current) => (current === item.id ? "" : item.id)),
    moveItem: (item, folder) => void snippets.moveItem(item, folder),
    trashItem: (item) => {
      snippets.setRowMenuId("");
      void snippets.trash.trashWithUndo(item);
    },
    moveByStep: (item, step) =>
      snippets.reorder.saveItemOrder((items) => moveByStep(items, visibleIds, item.id, step)),
    beginCardDrag: drag.beginPointerDrag,
    typeFillValue: snippets.copy.typeFillValue,
    setFillValue: snippets.copy.setFillValue,
    setFillLanguage: snippets.copy.setFillLanguage,
    placeholderFocusChange: snippets.setPlaceholderFocused,
    togglePinnedValue: snippets.values.togglePinnedValue,
    forgetValue: snippets.values.forgetValue,
    reorderValue: snippets.values.reorderValue,
    setValuesCollapsed: snippets.values.setValuesCollapsed,
    restoreFromTrash: (item) => void snippets.trash.restoreFromTrash(item),
    requestPermanentDelete: snippets.trash.requestPermanentDelete,
    ...(importSheet ? { importSheet } : {}),
    ...(importBackup ? { importBackup } : {}),
  };

  // The editor stays on screen while its item is filtered out of the list: it then heads it.
  const session = editing.session;
  const editedId = session?.draft.itemId ?? null;
  const editedVisible = editedId !== null && visibleIds.includes(editedId);
  const editor = session ? { itemId: editedVisible ? editedId : null, node: editorNode } : null;

  return (
    <ItemList
      key={kind + "|" + view}
      kind={kind}
      view={view}
      items={snippets.visible}
      query={snippets.query}
      searchAllFolders={snippets.searchAllFolders}
      liveCount={snippets.liveItems.length}
      selectedIndex={snippets.selectedIndex}
      expandedId={snippets.expandedId === "" ? null : snippets.expandedId}
      collapsingIds={snippets.collapsingIds}
      copiedId={snippets.copy.copiedId === "" ? null : snippets.copy.copiedId}
      bulk={snippets.bulk.bulkMode}
      bulkSelection={new Set(snippets.bulk.bulkSelection)}
      editor={editor}
      rowMenuId={snippets.rowMenuId === "" ? null : snippets.rowMenuId}
      sharedMarkOf={library?.sharedMarkOf}
      renderSharedNotice={library?.renderSharedNotice}
      folders={folders}
      folderColor={(folder) =>
        folder && folder.trim() !== ""
          ? (snippets.folderColors.get(folder) ?? neutralFolderColor)
          : neutralFolderColor
      }
      moveFlags={snippets.moveFlags}
      reorderAllowed={reorderBlock === ""}
      reorderTitle={reorderTitle(reorderBlock)}
      drag={drag}
      fill={snippets.fillState ?? null}
      memory={snippets.values.valueMemory}
      pins={snippets.values.pinnedValues}
      valuesCollapsed={snippets.values.valuesCollapsed}
      actions={actions}
    />
  );
}
