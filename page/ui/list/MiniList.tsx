// The mini window's list: compact rows that copy their text as stored.
import type { ItemKind, VaultItem, ViewId } from "../../vault/types";
import { kindOf } from "../../vault/types";
import { EmptyState } from "./EmptyState";
import { Icon } from "./Icon";
import { markRowEntered } from "./ItemList";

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
  return (
    <div className="mini-list" onAnimationEnd={markRowEntered}>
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
        items.map((item, index) => {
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
              {kindOf(item) === "snippet" && (
                <span className="mini-row-preview">{item.secret}</span>
              )}
            </button>
          );
        })
      )}
    </div>
  );
}
