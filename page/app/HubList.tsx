// The full window's list, wired to the hub: rows, drag reordering and the inline editor.
import { useEffect, useMemo, type ReactNode } from "react";
import { moveByStep, moveWithinPinGroup } from "../vault/ordering";
import { neutralFolderColor } from "../vault/colors";
import { useDragReorder } from "../ui/components/useDragReorder";
import { ItemList, type ItemListActions } from "../snippets/list/ItemList";
import type { FolderChoice } from "../snippets/list/RowMenu";
import { useSortAnimation } from "../ui/motion/useSortAnimation";
import { prefersReducedMotion } from "../ui/motion";
import { rowElement } from "../snippets/dom";
import type { Hub } from "./useHub";
import type { SharedLibraryHub } from "../library";
import { reorderTitle } from "../snippets/visible";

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

export function HubList({
  hub,
  library,
  editorNode,
}: {
  hub: Hub;
  library?: Pick<SharedLibraryHub, "sharedMarkOf" | "renderSharedNotice">;
  editorNode: ReactNode;
}) {
  const visibleIds = useMemo(() => hub.visible.map((item) => item.id), [hub.visible]);
  const { prepareSortAnimation } = useSortAnimation();
  const drag = useDragReorder({
    enabled: hub.reorderBlock === "",
    scope: "card",
    onDrop: (source, target) =>
      hub.saveItemOrder((items) => moveWithinPinGroup(items, visibleIds, source, target)),
  });
  useEffect(() => {
    hub.sortAnimationRef.current = prepareSortAnimation;
  }, [hub.sortAnimationRef, prepareSortAnimation]);

  // A drag never outlives a change of what the list shows.
  const { cancelPointerDrag } = drag;
  useEffect(() => {
    cancelPointerDrag();
  }, [
    cancelPointerDrag,
    hub.view,
    hub.kind,
    hub.editor !== null,
    hub.productFilter,
    hub.query,
    hub.deleteRequest,
    hub.placeholderFocused,
    hub.newFolder !== null,
    hub.sheetImport.preview,
    hub.secureBackup.mode,
  ]);

  useRowCollapse(hub.collapsingIds, hub.expandedId);

  const folders: FolderChoice[] = useMemo(() => {
    const list = hub.folders.map((name) => ({
      name,
      color: hub.folderColors.get(name) ?? neutralFolderColor,
    }));
    return hub.kind === "secret" ? [...list, { name: "", color: neutralFolderColor }] : list;
  }, [hub.folders, hub.folderColors, hub.kind]);

  const actions: ItemListActions = {
    selectRow: hub.selectRow,
    toggleChecked: (item) => hub.toggleBulkItem(item.id),
    copyItem: (item, language) => void hub.copyItem(item, language),
    collapseExpandedRow: hub.collapseExpandedRow,
    openEditor: (item) => hub.openEditor(item ?? undefined),
    togglePinned: (item) => {
      prepareSortAnimation("card");
      hub.togglePinned(item);
    },
    toggleRowMenu: (item) => hub.setRowMenuId((current) => (current === item.id ? "" : item.id)),
    moveItem: (item, folder) => void hub.moveItem(item, folder),
    trashItem: (item) => {
      hub.setRowMenuId("");
      void hub.trashWithUndo(item);
    },
    moveByStep: (item, step) =>
      hub.saveItemOrder((items) => moveByStep(items, visibleIds, item.id, step)),
    beginCardDrag: drag.beginPointerDrag,
    typeFillValue: hub.typeFillValue,
    setFillValue: hub.setFillValue,
    setFillLanguage: hub.setFillLanguage,
    placeholderFocusChange: hub.setPlaceholderFocused,
    togglePinnedValue: hub.togglePinnedValue,
    forgetValue: hub.forgetValue,
    reorderValue: hub.reorderValue,
    setValuesCollapsed: hub.setValuesCollapsed,
    restoreFromTrash: (item) => void hub.restoreFromTrash(item),
    requestPermanentDelete: hub.requestPermanentDelete,
    importSheet: hub.sheetImport.openSheetPicker,
    importBackup: hub.secureBackup.openBackupPicker,
  };

  // The editor stays on screen while its item is filtered out of the list: it then heads it.
  const session = hub.editor;
  const editedId = session?.draft.itemId ?? null;
  const editedVisible = editedId !== null && visibleIds.includes(editedId);
  const editor = session ? { itemId: editedVisible ? editedId : null, node: editorNode } : null;

  return (
    <ItemList
      key={hub.kind + "|" + hub.view}
      kind={hub.kind}
      view={hub.view}
      items={hub.visible}
      query={hub.query}
      searchAllFolders={hub.searchAllFolders}
      liveCount={hub.liveItems.length}
      selectedIndex={hub.selectedIndex}
      expandedId={hub.expandedId === "" ? null : hub.expandedId}
      collapsingIds={hub.collapsingIds}
      copiedId={hub.copiedId === "" ? null : hub.copiedId}
      bulk={hub.bulkMode}
      bulkSelection={new Set(hub.bulkSelection)}
      editor={editor}
      rowMenuId={hub.rowMenuId === "" ? null : hub.rowMenuId}
      sharedMarkOf={library?.sharedMarkOf}
      renderSharedNotice={library?.renderSharedNotice}
      folders={folders}
      folderColor={(folder) =>
        folder && folder.trim() !== ""
          ? (hub.folderColors.get(folder) ?? neutralFolderColor)
          : neutralFolderColor
      }
      moveFlags={hub.moveFlags}
      reorderAllowed={hub.reorderBlock === ""}
      reorderTitle={reorderTitle(hub.reorderBlock)}
      drag={drag}
      fill={hub.fillState ?? null}
      memory={hub.valueMemory}
      pins={hub.pinnedValues}
      valuesCollapsed={hub.valuesCollapsed}
      actions={actions}
    />
  );
}
