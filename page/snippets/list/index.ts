/**
 * The item list and its placeholders. Every component is controlled: the hub
 * owns the vault, the selection, the expansion, the fill state, the value
 * memory and pins, the menus and the toasts, and hands them in as props.
 *
 * ItemList (the full window's list; give it `key={kind + "|" + view}` so a
 * change of either starts a fresh list with its entrance):
 *   kind, view, items (the visible list), query, searchAllFolders,
 *   liveCount (live items of the kind, for the first-run message),
 *   selectedIndex, expandedId, collapsingIds, copiedId,
 *   bulk, bulkSelection (Set of ids), rowMenuId,
 *   editor: { itemId: id | null (new item), node: <ItemEditor …/> } | null —
 *     the editor row replaces the item's row, or heads the list for a new item,
 *   folders: FolderChoice[] ({ name, color }; name "" = 未分类, offered to notes),
 *   folderColor(folder) → grip colour (neutral for unfiled),
 *   moveFlags (moveAvailability of the visible items), reorderAllowed,
 *   drag: the card scope's useDragReorder result,
 *   fill (the hub's FillState or null: rows fall back to initialFillState),
 *   memory, pins, valuesCollapsed,
 *   sharedMarkOf?(item) → "update" | "retired", renderSharedNotice?(item),
 *   actions: ItemListActions —
 *     selectRow(index), toggleChecked(item), copyItem(item, language?),
 *     collapseExpandedRow(), openEditor(item | null), togglePinned(item),
 *     toggleRowMenu(item), moveItem(item, folder), trashItem(item),
 *     moveByStep(item, step), beginCardDrag(event, id) (= drag.beginPointerDrag),
 *     typeFillValue(item, name, value) (typing; see withTypedValue),
 *     setFillValue(item, name, value) (picking an option or a remembered value),
 *     setFillLanguage(item, language), placeholderFocusChange(focused) (home-shortcut gate),
 *     togglePinnedValue(name, value) / forgetValue(name, value) (show pinResultToast /
 *     forgetValueToast), reorderValue(name, moved, target), setValuesCollapsed(collapsed),
 *     restoreFromTrash(item), requestPermanentDelete(item), importSheet?(), importBackup?().
 *   The hub's click-away should treat presses inside `.row-menu-wrap` as inside the row menu.
 *
 * MiniList: kind, view, items, query, searchAllFolders, liveCount, selectedIndex,
 *   copiedId, folderColor, onPress(item, index) (moveCursor + copyPlain).
 *
 * Both lists (and the trash rows) keep only the rows near their viewport in the document,
 * plus the selected, expanded, closing, edited, dragged, menu-holding and focused rows; gap
 * elements (`.row-gap`) stand for the rest. Look rows up by `data-row-index` or
 * `data-sort-id` only while they are kept: the selected row always is, so scrolling it into
 * view works from any position.
 *
 * EmptyState: kind, view, query, searchAllFolders, windowMode, liveCount,
 *   onAddFirst?, onImportSheet?, onImportBackup?.
 *
 * SidebarFolderRow: name, color, count, active, sortable, dragging, dragOver,
 *   canMoveUp, canMoveDown, menuOpen, rename?: { value, error },
 *   onSelect(), onOpenMenu(button), onMove(step), onDragStart(event) (= folder
 *   drag.beginPointerDrag(event, name)), onRenameChange(value), onRenameSubmit(),
 *   onRenameCancel(), onRenameBlur().
 *
 * DragHandle (components/DragHandle): label, title?, disabled?, canMoveUp, canMoveDown,
 *   onMove(step), onDragStart?(event), keepFocus?, className? ("drag-handle").
 * useDragReorder({ enabled, scope: "card" | "folder" | "settings-folder", onDrop(source, target) })
 *   → { draggingId, overId, active, beginPointerDrag(event, id), cancelPointerDrag() }.
 * useSortAnimation() → { prepareSortAnimation(scope) }: call before a reorder is committed.
 * useValueChipDrag({ onReorder(name, moved, target) }) → { stripRef, startOptionDrag }.
 *
 * Also: Icon ({ name, filled?, className? }), VaultMark ({ small? }),
 * DropdownMenu ({ label, className?, origin?, style?, children }),
 * SnippetTitle, HighlightedText, SnippetPreview ({ text|label, query? }),
 * PlaceholderText, PlaceholderFill, ValueOptionsPopup, ValueMemoryStrip, ValueContextMenu.
 */
export { ItemList, markRowEntered, ROW_ENTRY_ANIMATION } from "./ItemList";
export type { ItemListActions, ItemListProps, OpenEditor } from "./ItemList";
export { ItemRow, type ItemRowActions, type ItemRowProps, type SharedMark } from "./ItemRow";
export { TrashRow, type TrashRowProps } from "./TrashRow";
export { MiniList, type MiniListProps } from "./MiniList";
export { EmptyState, emptyMessage, isFirstRun, type EmptyStateProps } from "./EmptyState";
export {
  SidebarFolderRow,
  type FolderRename,
  type SidebarFolderRowProps,
} from "./SidebarFolderRow";
export { RowMenu, moveChoices, placeRowMenu, type FolderChoice } from "./RowMenu";
export {
  HighlightedText,
  SnippetPreview,
  SnippetTitle,
  splitTitle,
  type HighlightedTextProps,
  type SnippetPreviewProps,
  type SnippetTitleProps,
} from "./HighlightedText";
export { PlaceholderText, REMEMBERED_TITLE, type PlaceholderTextProps } from "./PlaceholderText";
export { PlaceholderFill, nextBlankInput, type PlaceholderFillProps } from "./PlaceholderFill";
export { ValueOptionsPopup, type ValueOptionsPopupProps } from "./ValueOptionsPopup";
export {
  ValueContextMenu,
  ValueMemoryStrip,
  VALUE_HELP_TEXT,
  stripGroups,
  valueMenuPlace,
  type ValueContextMenuProps,
  type ValueMemoryStripProps,
} from "./ValueMemoryStrip";
export { Icon, type IconName, type IconProps } from "../../ui/icons/Icon";
export { VaultMark, type VaultMarkProps } from "../../ui/icons/VaultMark";
export { DropdownMenu, type DropdownMenuProps } from "../../ui/components/DropdownMenu";
export {
  useSortAnimation,
  SORT_ANIMATION_MS,
  type SortAnimation,
} from "../../ui/motion/useSortAnimation";
export {
  fillStateFor,
  hasChineseText,
  searchSpansFolders,
  showsFillArea,
  withTypedValue,
} from "./rowModel";
export { DragHandle, CLICK_TRAVEL_PX, type DragHandleProps } from "../../ui/components/DragHandle";
export {
  useDragReorder,
  DRAG_START_PX,
  type DragReorder,
  type DragReorderOptions,
} from "../../ui/components/useDragReorder";
export { useValueChipDrag, CHIP_DRAG_START_PX } from "../../ui/components/useValueChipDrag";
