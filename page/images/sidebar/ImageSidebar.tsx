// The full window's picture sidebar: quick entries, the picture folders and their menu.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { folderPalette } from "../../vault/colors";
import { DragHandle } from "../../ui/components/DragHandle";
import { NavItem } from "../../ui/components/NavItem";
import { useDragReorder } from "../../ui/components/useDragReorder";
import { folderFilter, imageFolderCounts } from "../galleryModel/gallery";
import { Icon } from "../../ui/icons/Icon";
import { imageFolderColor } from "../galleryParts/ImageMoveMenu";
import { isComposingKey } from "../../ui/keys";
import { useDismiss } from "../../ui/useDismiss";
import { imageFolderName } from "../store/names";
import { FOLDER_NAME_MAX } from "../store/records";
import type { ImageLibrary } from "../store/useImageLibrary";

const BLUR_CLOSE_MS = 120;

/** A one-line name field: Enter submits, Escape cancels, an input method's keys do nothing. */
function NameField(props: {
  initial: string;
  label: string;
  placeholder?: string;
  title?: string;
  onSubmit: (name: string) => Promise<unknown>;
  onCancel: () => void;
  /** Leaving the field: closes it 120 ms later (the new-folder field only when empty). */
  closeOnBlur: (name: string) => boolean;
}) {
  const [value, setValue] = useState(props.initial);
  const [error, setError] = useState("");
  const busy = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);
  const submit = async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      await props.onSubmit(value);
    } finally {
      busy.current = false;
    }
  };
  return (
    <div className="new-folder-form">
      <input
        ref={inputRef}
        value={value}
        maxLength={FOLDER_NAME_MAX}
        aria-label={props.label}
        placeholder={props.placeholder}
        title={props.title}
        onChange={(event) => {
          setValue(event.target.value);
          setError("");
        }}
        onKeyDown={(event) => {
          if (isComposingKey(event)) return;
          if (event.key === "Enter") {
            event.preventDefault();
            void submit().catch((reason: unknown) =>
              setError(reason instanceof Error ? reason.message : ""),
            );
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            props.onCancel();
          }
        }}
        onBlur={() => {
          if (props.closeOnBlur(value)) setTimeout(props.onCancel, BLUR_CLOSE_MS);
        }}
      />
      {error !== "" && (
        <small className="folder-error" role="alert">
          {error}
        </small>
      )}
    </div>
  );
}

/** The menu's top: 4 px below its button, no lower than 270 px above the bottom, 8 px from the top. */
export function folderMenuTop(buttonBottom: number, windowHeight: number): number {
  return Math.max(8, Math.min(buttonBottom + 4, windowHeight - 270));
}

function FolderMenu(props: {
  library: ImageLibrary;
  name: string;
  top: number;
  left: number;
  count: number;
  onRename: () => void;
  onClose: () => void;
}) {
  const { library, name, onClose } = props;
  const [confirming, setConfirming] = useState(false);
  const color = library.folders.find((folder) => folder.name === name)?.color;
  const ref = useDismiss<HTMLDivElement>(true, onClose);
  return createPortal(
    <div
      ref={ref}
      className="dropdown folder-menu image-folder-menu"
      role="menu"
      aria-label={"管理目录 " + name}
      style={{ position: "fixed", top: props.top, left: props.left }}
    >
      <button type="button" role="menuitem" onClick={props.onRename}>
        重命名
      </button>
      <div className="menu-label">颜色</div>
      <div className="color-swatches">
        {folderPalette.map((swatch) => (
          <button
            key={swatch}
            type="button"
            className={swatch.toLowerCase() === color?.toLowerCase() ? "swatch active" : "swatch"}
            aria-label={"颜色 " + swatch}
            aria-pressed={swatch.toLowerCase() === color?.toLowerCase()}
            style={{ background: swatch }}
            onClick={() => void library.setFolderColor(name, swatch).then(() => onClose())}
          />
        ))}
      </div>
      <div className="menu-divider" />
      <button
        type="button"
        role="menuitem"
        className="danger"
        onClick={async () => {
          if (!confirming) {
            setConfirming(true);
            return;
          }
          onClose();
          await library.deleteFolder(name);
        }}
      >
        {!confirming
          ? "删除目录…"
          : props.count > 0
            ? "确认删除，" + props.count + " 张移到未分类"
            : "确认删除"}
      </button>
    </div>,
    document.body,
  );
}

export interface ImageSidebarProps {
  library: ImageLibrary;
  paused: boolean;
}

export function ImageSidebar({ library, paused }: ImageSidebarProps): ReactNode {
  const [creating, setCreating] = useState(false);
  const [renaming, setRenaming] = useState("");
  const [menu, setMenu] = useState<{ name: string; top: number; left: number } | null>(null);
  const live = library.images ?? [];
  const counts = imageFolderCounts(live, library.folders);
  const folderDrag = useDragReorder({
    enabled: !paused,
    scope: "image-folder",
    onDrop: (source, target) => void library.reorderFolder(source, target),
  });
  const select = (filter: string) => library.setFilter(filter);
  const names = library.folders.map((folder) => folder.name);
  return (
    <div className="nav-scroll image-sidebar">
      <div className="nav-list" role="group" aria-label="快捷入口">
        <NavItem
          active={library.filter === "all"}
          icon={<Icon name="grid" />}
          label="全部图片"
          count={counts.live}
          onSelect={() => select("all")}
        />
        <NavItem
          active={library.filter === "pinned"}
          icon={<Icon name="starFine" />}
          label="收藏"
          count={counts.pinned}
          onSelect={() => select("pinned")}
        />
      </div>
      <div className="nav-heading">
        <span>目录</span>
        <button
          type="button"
          className="new-folder-button"
          aria-label="新建目录"
          title="新建目录"
          onClick={() => setCreating(true)}
        >
          <Icon name="plus" />
        </button>
      </div>
      <div className="nav-list" data-folder-list="">
        {names.map((name, index) => {
          const classes = ["directory-row"];
          if (library.filter === folderFilter(name)) classes.push("active");
          if (folderDrag.active && folderDrag.draggingId === name) classes.push("dragging");
          if (folderDrag.active && folderDrag.overId === name && folderDrag.draggingId !== name) {
            classes.push("drag-over");
          }
          return (
            <div
              key={name}
              className={classes.join(" ")}
              data-sort-scope={paused ? undefined : "image-folder"}
              data-sort-id={paused ? undefined : name}
            >
              {renaming === name ? (
                <NameField
                  initial={name}
                  label={"重命名目录 " + name}
                  onCancel={() => setRenaming("")}
                  closeOnBlur={() => true}
                  onSubmit={async (value) => {
                    if (imageFolderName(value) === name) {
                      setRenaming("");
                      return;
                    }
                    if ((await library.renameFolder(name, value)) !== undefined) setRenaming("");
                  }}
                />
              ) : (
                <>
                  {!paused && (
                    <DragHandle
                      className="folder-drag-handle"
                      label={"拖动目录 " + name}
                      title="按住拖动，点一下可上移下移"
                      canMoveUp={index > 0}
                      canMoveDown={index < names.length - 1}
                      onMove={(step) => void library.reorderFolder(name, names[index + step]!)}
                      onDragStart={(event) => folderDrag.beginPointerDrag(event, name)}
                    >
                      <Icon name="gripFine" />
                    </DragHandle>
                  )}
                  <button
                    type="button"
                    className="directory-button"
                    aria-current={library.filter === folderFilter(name) ? "page" : undefined}
                    onClick={() => select(folderFilter(name))}
                  >
                    <span
                      className="directory-color-marker"
                      style={{
                        ["--folder-color" as string]: imageFolderColor(library.folders, name),
                      }}
                    />
                    <span className="directory-name">{name}</span>
                    <span className="count">{counts.byFolder.get(name) ?? 0}</span>
                  </button>
                  <button
                    type="button"
                    className="folder-more"
                    aria-label={"管理目录 " + name}
                    title="重命名、颜色、删除"
                    onClick={(event) => {
                      const box = event.currentTarget.getBoundingClientRect();
                      setMenu({
                        name,
                        top: folderMenuTop(box.bottom, window.innerHeight),
                        left: box.left,
                      });
                    }}
                  >
                    <Icon name="moreFine" />
                  </button>
                </>
              )}
            </div>
          );
        })}
        {creating && (
          <div className="directory-row new-folder-row" style={{ height: "auto" }}>
            <NameField
              initial=""
              label="新目录名称"
              placeholder="目录名称"
              title="输入名称，回车创建"
              onCancel={() => setCreating(false)}
              closeOnBlur={(value) => value.trim() === ""}
              onSubmit={async (value) => {
                const created = await library.createFolder(value);
                if (created === undefined) return;
                setCreating(false);
                select(folderFilter(created));
              }}
            />
          </div>
        )}
        <div
          className={
            library.filter === "uncategorized"
              ? "directory-row fixed active"
              : "directory-row fixed"
          }
        >
          <button
            type="button"
            className="directory-button"
            aria-current={library.filter === "uncategorized" ? "page" : undefined}
            onClick={() => select("uncategorized")}
          >
            <span className="directory-color-marker" />
            <span className="directory-name">未分类</span>
            <span className="count">{counts.unfiled}</span>
          </button>
        </div>
      </div>
      {menu && (
        <FolderMenu
          library={library}
          name={menu.name}
          top={menu.top}
          left={menu.left}
          count={counts.byFolder.get(menu.name) ?? 0}
          onClose={() => setMenu(null)}
          onRename={() => {
            setRenaming(menu.name);
            setMenu(null);
          }}
        />
      )}
    </div>
  );
}
