// The mini window's list: compact rows that copy their text as stored. Only the rows near the
// viewport are in the document (useRowWindow).
import type { ItemKind, VaultItem, ViewId } from "../../vault/types";
import { kindOf } from "../../vault/types";
import { EmptyState } from "./EmptyState";
import { Icon } from "../../ui/icons/Icon";
import { markRowEntered } from "./ItemList";
import { useFocusedRow } from "./useFocusedRow";
import { useRowWindow } from "./useRowWindow";

/** Until measured: a row of title and preview, and the space to the next. */
const DEFAULT_MINI_PITCH = 48;

export interface MiniListProps {
  kind: ItemKind;
  view: ViewId;
  items: readonly VaultItem[];
  query: string;
  searchAllFolders: boolean;
  liveCount: number;
  selectedIndex: number;
  copiedId: string | null;
  folderColor: (folder: string | undefined) => string;
  /** Moves the cursor to the row and copies its text as stored (the hub's copyPlain). */
  onPress: (item: VaultItem, index: number) => void;
}

export function MiniList(props: MiniListProps) {
  const { items } = props;
  const focus = useFocusedRow(items);
  const focusedIndex = focus.focusedId
    ? items.findIndex((item) => item.id === focus.focusedId)
    : -1;
  const rows = useRowWindow({
    count: items.length,
    keep: focusedIndex >= 0 ? [props.selectedIndex, focusedIndex] : [props.selectedIndex],
    shapeOf: (index) => kindOf(items[index]),
    isPlain: () => true,
    defaultPitch: () => DEFAULT_MINI_PITCH,
  });

  const miniRow = (index: number) => {
    const item = items[index];
    const copied = props.copiedId === item.id;
    const classes = ["mini-row"];
    if (index === props.selectedIndex) classes.push("selected");
    if (copied) classes.push("copied");
    return (
      <button
        key={item.id}
        type="button"
        className={classes.join(" ")}
        data-row-index={index}
        aria-current={index === props.selectedIndex ? "true" : undefined}
        onClick={() => props.onPress(item, index)}
      >
        <span
          className="directory-color-marker"
          style={{ ["--folder-color" as string]: props.folderColor(item.folder) }}
        />
        <span className="mini-row-title">{item.label}</span>
        {item.pinned && <Icon name="star" filled className="mini-row-star" />}
        {copied && <span className="mini-copied">已复制</span>}
        {kindOf(item) === "snippet" && <span className="mini-row-preview">{item.secret}</span>}
      </button>
    );
  };

  return (
    <div
      ref={rows.ref}
      className="mini-list row-window"
      onAnimationEnd={markRowEntered}
      onFocus={focus.onFocus}
      onBlur={focus.onBlur}
    >
      {items.length === 0 ? (
        <EmptyState
          kind={props.kind}
          view={props.view}
          query={props.query}
          searchAllFolders={props.searchAllFolders}
          windowMode="mini"
          liveCount={props.liveCount}
        />
      ) : (
        rows.renderRows(miniRow)
      )}
    </div>
  );
}
