// The full window's list: the new-item editor row, then the empty state, the
// trash rows or the full rows. Rows mark themselves entered once their entrance ended.
import type { AnimationEvent, ReactNode } from "react";
import type { MoveAvailability } from "../../vault/ordering";
import { kindOf, type ItemKind, type VaultItem, type ViewId } from "../../vault/types";
import type { DragReorder } from "../components/useDragReorder";
import type { FillState } from "../placeholders/fill";
import type { PinnedValues, ValueMemory } from "../placeholders/valueMemory";
import { EmptyState } from "./EmptyState";
import { ItemRow, type ItemRowActions, type SharedMark } from "./ItemRow";
import type { FolderChoice } from "./RowMenu";
import { fillStateFor, kindRowClass, searchSpansFolders } from "./rowModel";
import { TrashRow } from "./TrashRow";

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
  } else if (trash) {
    content = items.map((item, index) => (
      <TrashRow
        key={item.id}
        item={item}
        index={index}
        query={props.query}
        selected={index === props.selectedIndex}
        onRestore={actions.restoreFromTrash}
        onPermanentDelete={actions.requestPermanentDelete}
      />
    ));
  } else {
    content = items.map((item, index) => {
      if (editor && editor.itemId === item.id) {
        return (
          <article
            key={item.id}
            className={`native-row selected editing ${kindRowClass(kindOf(item))}`}
          >
            {editor.node}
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
          folders={props.folders}
          actions={actions}
        />
      );
    });
  }
  const classes = ["native-list", "list-switch"];
  if (props.bulk) classes.push("bulk");
  if (props.className) classes.push(props.className);
  return (
    <div className={classes.join(" ")} onAnimationEnd={markRowEntered}>
      {editor && editor.itemId === null && !trash && (
        <article className={`native-row selected editing new-row ${kindRowClass(props.kind)}`}>
          {editor.node}
        </article>
      )}
      {content}
    </div>
  );
}
