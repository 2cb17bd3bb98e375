// A folder row of the sidebar: grip, folder button or rename form, and its menu button.
import { useEffect, useRef, type PointerEvent } from "react";
import { folderNameLimit } from "../../vault/folders";
import { DragHandle } from "../../ui/components/DragHandle";
import { Icon } from "../../ui/icons/Icon";

export interface FolderRename {
  value: string;
  error: string;
}

export interface SidebarFolderRowProps {
  name: string;
  color: string;
  count: number;
  active: boolean;
  /** Part of the folder drag reorder. */
  sortable: boolean;
  dragging: boolean;
  dragOver: boolean;
  canMoveUp: boolean;
  canMoveDown: boolean;
  menuOpen: boolean;
  /** Present while the folder is being renamed. */
  rename?: FolderRename;
  onSelect: () => void;
  onOpenMenu: (button: HTMLButtonElement) => void;
  onMove: (step: -1 | 1) => void;
  onDragStart: (event: PointerEvent<HTMLElement>) => void;
  onRenameChange: (value: string) => void;
  onRenameSubmit: () => void;
  onRenameCancel: () => void;
  onRenameBlur: () => void;
}

export function SidebarFolderRow(props: SidebarFolderRowProps) {
  const { name, rename } = props;
  const inputRef = useRef<HTMLInputElement>(null);
  const renaming = rename !== undefined;
  useEffect(() => {
    if (!renaming) return;
    inputRef.current?.focus();
    inputRef.current?.select();
  }, [renaming]);
  const classes = ["directory-row"];
  if (props.active) classes.push("active");
  if (props.dragging) classes.push("dragging");
  if (props.dragOver) classes.push("drag-over");
  const marker = (
    <span
      className="directory-color-marker"
      style={{ ["--folder-color" as string]: props.color }}
    />
  );
  return (
    <div
      className={classes.join(" ")}
      data-sort-scope={props.sortable ? "folder" : undefined}
      data-sort-id={props.sortable ? name : undefined}
    >
      {props.sortable && !renaming && (
        <DragHandle
          className="folder-drag-handle"
          label={"拖动目录 " + name}
          title="按住拖动，点一下可上移下移"
          canMoveUp={props.canMoveUp}
          canMoveDown={props.canMoveDown}
          onMove={props.onMove}
          onDragStart={props.onDragStart}
        >
          <Icon name="grip" />
        </DragHandle>
      )}
      {renaming ? (
        <form
          className="rename-form"
          onSubmit={(event) => {
            event.preventDefault();
            props.onRenameSubmit();
          }}
        >
          {marker}
          <input
            ref={inputRef}
            value={rename.value}
            maxLength={folderNameLimit}
            aria-label={"重命名 " + name}
            aria-invalid={rename.error !== "" ? true : undefined}
            onChange={(event) => props.onRenameChange(event.currentTarget.value)}
            onKeyDown={(event) => {
              if (event.key !== "Escape") return;
              event.preventDefault();
              event.stopPropagation();
              props.onRenameCancel();
            }}
            onBlur={props.onRenameBlur}
          />
          {rename.error !== "" && (
            <span className="rename-error" role="alert">
              {rename.error}
            </span>
          )}
        </form>
      ) : (
        <button type="button" title={name} onClick={props.onSelect}>
          {marker}
          <span>{name}</span>
          <span className="count" aria-live="polite">
            {props.count}
          </span>
        </button>
      )}
      {!renaming && (
        <button
          type="button"
          className="folder-more"
          aria-label={"管理目录 " + name}
          title="重命名、颜色、删除"
          aria-haspopup="menu"
          aria-expanded={props.menuOpen}
          onClick={(event) => props.onOpenMenu(event.currentTarget)}
        >
          <Icon name="more" />
        </button>
      )}
    </div>
  );
}
