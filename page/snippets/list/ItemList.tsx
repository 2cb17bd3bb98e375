// The full window's list: the new-item editor row, then the empty state, the
// trash rows or the full rows. Rows mark themselves entered once their entrance ended.
// Only the rows near the viewport are in the document (useRowWindow).
import { useCallback, useMemo, useState, type AnimationEvent, type ReactNode } from "react";
import type { MoveAvailability } from "../../vault/ordering";
import { kindOf, type ItemKind, type VaultItem, type ViewId } from "../../vault/types";
import type { DragReorder } from "../../ui/components/useDragReorder";
import type { FillState } from "../placeholders/fill";
import type { PinnedValues, ValueMemory } from "../placeholders/valueMemory";
import { EmptyState } from "./EmptyState";
import { ItemRow, type ItemRowActions, type SharedMark } from "./ItemRow";
import type { FolderChoice } from "./RowMenu";
import { fillStateFor, kindRowClass, searchSpansFolders } from "./rowModel";
import { TrashRow } from "./TrashRow";
import { useFocusedRow } from "./useFocusedRow";
import { useRowEntrance } from "./useRowEntrance";
import { useRowWindow } from "./useRowWindow";

/** Row pitches (row and the space to the next) until the list has measured its own. */
const DEFAULT_PITCH: Record<string, number> = { "snippet-row": 56, "secret-row": 48, trash: 48 };

export const ROW_ENTRY_ANIMATION = "row-in";

/** Marks a row whose entrance ended, so re-renders never replay it (React leaves the mark alone). */
export function markRowEntered(event: AnimationEvent<HTMLElement>): void {
  if (event.animationName !== ROW_ENTRY_ANIMATION) return;
  const row = event.target as HTMLElement;
  if (row.parentElement === event.currentTarget && row.classList.contains("native-row")) {
    row.setAttribute("data-entered", "");
  }
}

export interface ItemListActions extends ItemRowActions {
  restoreFromTrash: (item: VaultItem) => void;
  requestPermanentDelete: (item: VaultItem) => void;
  importSheet?: () => void;
  importBackup?: () => void;
}

export interface OpenEditor {
  /** The edited item's id; null for a new item. */
  itemId: string | null;
  /** The editor element (`ItemEditor`). */
  node: ReactNode;
}

export interface ItemListProps {
  kind: ItemKind;
  view: ViewId;
  /** The visible list, in order. */
  items: readonly VaultItem[];
  query: string;
  searchAllFolders: boolean;
  /** Live items of the kind, for the first-run message. */
  liveCount: number;
  selectedIndex: number;
  expandedId: string | null;
  collapsingIds: readonly string[];
  copiedId: string | null;
  bulk: boolean;
  bulkSelection: ReadonlySet<string>;
  editor: OpenEditor | null;
  rowMenuId: string | null;
  /** The kind's folders with their shown colours; "" is "未分类" (offered to notes). */
  folders: readonly FolderChoice[];
  /** Colour of a folder's grip pill; the neutral colour for unfiled items. */
  folderColor: (folder: string | undefined) => string;
  moveFlags: ReadonlyMap<string, MoveAvailability>;
  reorderAllowed: boolean;
  reorderTitle?: string;
  /** The card scope's `useDragReorder`. */
  drag: Pick<DragReorder, "draggingId" | "overId" | "active">;
  fill: FillState | null;
  memory: ValueMemory;
  pins: PinnedValues;
  valuesCollapsed: boolean;
  sharedMarkOf?: (item: VaultItem) => SharedMark | undefined;
  renderSharedNotice?: (item: VaultItem) => ReactNode;
  actions: ItemListActions;
  className?: string;
}

export function ItemList(props: ItemListProps) {
  const { items, view, editor, actions, drag } = props;
  const trash = view === "trash";
  const spans = searchSpansFolders(props.query, props.searchAllFolders, view);
  const collapsing = new Set(props.collapsingIds);
  const indexOf = useMemo(() => new Map(items.map((item, index) => [item.id, index])), [items]);
  const focus = useFocusedRow(items);
  const enteredBefore = useRowEntrance(items);
  const editedId = editor?.itemId ?? null;
  // The row whose grip menu is open: the menu lives in the row, so the row stays in the document
  // whatever scrolls the list (a row followed open, a seek, a late save moving rows) until the
  // menu is closed.
  const [gripMenuId, setGripMenuId] = useState<string | null>(null);
  const gripMenuChange = useCallback(
    (id: string, open: boolean) =>
      setGripMenuId((current) => (open ? id : current === id ? null : current)),
    [],
  );
  const isOpen = (id: string) => !props.bulk && (props.expandedId === id || collapsing.has(id));
  const keptIds = [
    props.expandedId,
    ...props.collapsingIds,
    editedId,
    props.rowMenuId,
    gripMenuId,
    drag.draggingId,
    focus.focusedId,
  ];
  const keep = [props.selectedIndex];
  for (const id of keptIds) {
    const index = id ? indexOf.get(id) : undefined;
    if (index !== undefined) keep.push(index);
  }
  const rows = useRowWindow({
    count: items.length,
    keep,
    shapeOf: (index) => (trash ? "trash" : kindRowClass(kindOf(items[index]))),
    isPlain: (index) => {
      if (trash) return index !== props.selectedIndex;
      const id = items[index].id;
      return !isOpen(id) && id !== editedId && id !== drag.draggingId;
    },
    defaultPitch: (shape) => DEFAULT_PITCH[shape] ?? DEFAULT_PITCH["snippet-row"],
  });

  const trashRow = (index: number) => {
    const item = items[index];
    return (
      <TrashRow
        key={item.id}
        item={item}
        index={index}
        query={props.query}
        selected={index === props.selectedIndex}
        entered={enteredBefore(item.id)}
        onRestore={actions.restoreFromTrash}
        onPermanentDelete={actions.requestPermanentDelete}
      />
    );
  };

  const itemRow = (index: number) => {
    const item = items[index];
    if (editedId === item.id) {
      return (
        <article
          key={item.id}
          className={`native-row selected editing ${kindRowClass(kindOf(item))}`}
          data-window-index={index}
        >
          {editor?.node}
        </article>
      );
    }
    const flags = props.moveFlags.get(item.id);
    const dragging = drag.active && drag.draggingId === item.id;
    return (
      <ItemRow
        key={item.id}
        item={item}
        index={index}
        query={props.query}
        expanded={!props.bulk && props.expandedId === item.id}
        closing={!props.bulk && collapsing.has(item.id) && props.expandedId !== item.id}
        entered={enteredBefore(item.id)}
        bulk={props.bulk}
        checked={props.bulk && props.bulkSelection.has(item.id)}
        copied={props.copiedId === item.id}
        folderColor={props.folderColor(item.folder)}
        folderBadge={spans ? (item.folder ?? "").trim() : undefined}
        sharedMark={props.sharedMarkOf?.(item)}
        sharedNotice={props.expandedId === item.id ? props.renderSharedNotice?.(item) : undefined}
        reorderAllowed={props.reorderAllowed}
        reorderTitle={props.reorderTitle}
        canMoveUp={flags?.up ?? false}
        canMoveDown={flags?.down ?? false}
        dragging={dragging}
        dragOver={drag.active && drag.overId === item.id && drag.draggingId !== item.id}
        fill={fillStateFor(props.fill, item, props.memory)}
        memory={props.memory}
        pins={props.pins}
        valuesCollapsed={props.valuesCollapsed}
        menuOpen={props.rowMenuId === item.id}
        onGripMenuChange={(open) => gripMenuChange(item.id, open)}
        folders={props.folders}
        actions={actions}
      />
    );
  };

  let content: ReactNode;
  if (items.length === 0) {
    content =
      editor && editor.itemId === null && !trash ? null : (
        <EmptyState
          kind={props.kind}
          view={view}
          query={props.query}
          searchAllFolders={props.searchAllFolders}
          windowMode="full"
          liveCount={props.liveCount}
          onAddFirst={() => actions.openEditor(null)}
          onImportSheet={actions.importSheet}
          onImportBackup={actions.importBackup}
        />
      );
  } else {
    content = rows.renderRows(trash ? trashRow : itemRow);
  }
  const classes = ["native-list", "list-switch", "row-window"];
  if (props.bulk) classes.push("bulk");
  if (props.className) classes.push(props.className);
  return (
    <div
      ref={rows.ref}
      className={classes.join(" ")}
      onAnimationEnd={markRowEntered}
      onFocus={focus.onFocus}
      onBlur={focus.onBlur}
    >
      {editor && editor.itemId === null && !trash && (
        <article className={`native-row selected editing new-row ${kindRowClass(props.kind)}`}>
          {editor.node}
        </article>
      )}
      {content}
    </div>
  );
}
