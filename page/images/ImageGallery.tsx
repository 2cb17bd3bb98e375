// The picture gallery: grid or list, the expanded detail card, adding by picker, paste and
// drop, one-click copy, the picture trash and bulk selection.
import {
  Fragment,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from "react";
import { desktopBridge } from "../bridge/desktop";
import { CopyIcon, DropHint } from "../ui/components";
import { addPictureFiles, draggingFiles, pastedPictures } from "./addPictures";
import { emptyGalleryText } from "./emptyStates";
import {
  bulkTrashMessage,
  folderOfFilter,
  imageFacts,
  shownImages,
  type GalleryLayout,
} from "./gallery";
import { ImageDeleteDialog } from "./ImageDeleteDialog";
import { ImageIcon } from "./icons";
import { ImageMoveMenu, moveMenuOpensUp } from "./ImageMoveMenu";
import { ImageRenameForm } from "./ImageRenameForm";
import { toPngBytes } from "./pictures";
import { trackImageOperation } from "./tracking";
import { IMAGE_TYPES, type ImageMeta } from "./records";
import type { ImageLibrary, ImageToast } from "./useImageLibrary";
import { useObjectUrls } from "./useObjectUrls";
import { useExpandedScroll } from "./useExpandedScroll";

export const COPIED_MS = 1250;
export const COPY_FAILED = "图片复制失败，请重试";
const GRID_COLUMNS = 4;

export interface GalleryCounts {
  total: number;
  shown: number;
  expanded: boolean;
}

/** What the hub can ask of the gallery. */
export interface GalleryCommands {
  openPicker: () => void;
  collapse: () => void;
}

export interface ImageGalleryProps {
  library: ImageLibrary;
  query: string;
  compact: boolean;
  layout: GalleryLayout;
  paused: boolean;
  selecting: boolean;
  setSelecting: (selecting: boolean) => void;
  notify: ImageToast;
  onTrashed: (image: ImageMeta) => void;
  onCounts: (counts: GalleryCounts) => void;
  commands: RefObject<GalleryCommands | null>;
}

/** Puts PNG bytes on the clipboard: through the shell on the desktop, else the web view's own. */
async function writePng(png: Uint8Array<ArrayBuffer>): Promise<void> {
  const bridge = desktopBridge();
  if (bridge?.copyImage) {
    await bridge.copyImage(png);
    return;
  }
  const blob = new Blob([png], { type: "image/png" });
  await navigator.clipboard.write([new ClipboardItem({ "image/png": blob })]);
}

export function ImageGallery(props: ImageGalleryProps) {
  const { library, query, compact, layout, paused, selecting, notify } = props;
  const [expandedId, setExpandedId] = useState("");
  const [copiedId, setCopiedId] = useState("");
  const [renameId, setRenameId] = useState("");
  const [moveMenu, setMoveMenu] = useState<{ id: string; up: boolean } | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<ImageMeta | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const [dragOver, setDragOver] = useState(false);
  const thumbs = useObjectUrls();
  const fulls = useObjectUrls();
  const inputRef = useRef<HTMLInputElement>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const grid = compact || layout === "grid";
  const filter = compact && library.filter === "trash" ? "all" : library.filter;
  const inTrash = filter === "trash";
  const live = useMemo(() => library.images ?? [], [library.images]);
  const shown = useMemo(
    () => shownImages(live, library.trashed, filter, query, library.folders),
    [live, library.trashed, filter, query, library.folders],
  );
  const expanded = compact ? undefined : shown.find((image) => image.id === expandedId);
  const bulk = selecting && !compact && !inTrash;
  const selected = selection.filter((id) => shown.some((image) => image.id === id));
  const targetFolder = folderOfFilter(library.filter);

  const { onCounts } = props;
  useEffect(() => {
    onCounts({ total: live.length, shown: shown.length, expanded: expanded !== undefined });
  }, [onCounts, live.length, shown.length, expanded]);

  // Thumbnails of every loaded picture, live and trashed; a failed one is tried again when the
  // list changes.
  const { getThumb, getBlob } = library;
  useEffect(() => {
    if (!library.ready) return;
    for (const image of [...live, ...library.trashed]) {
      thumbs.request(image.id, () => getThumb(image.id));
    }
  }, [library.ready, live, library.trashed, thumbs, getThumb]);

  useEffect(() => {
    if (expanded) fulls.request(expanded.id, () => getBlob(expanded.id));
  }, [expanded, fulls, getBlob]);

  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const collapse = useCallback(() => {
    setExpandedId("");
    setRenameId("");
    setMoveMenu(null);
  }, []);

  // Entering or leaving the selection clears it; entering collapses the expanded picture.
  useLayoutEffect(() => {
    setSelection([]);
    if (selecting) collapse();
  }, [selecting, collapse]);

  const addFiles = useCallback(
    async (files: readonly File[], pasted: boolean) => {
      if (files.length === 0) return;
      // The whole batch counts as one running write, so a quit waits for files not yet stored.
      const batch = addPictureFiles(library, files, pasted, targetFolder);
      const { message, added } = await trackImageOperation(batch);
      if (message !== "") notify(message, added === 0 ? "error" : "ok");
    },
    [library, targetFolder, notify],
  );

  const pausedRef = useRef(paused);
  pausedRef.current = paused;
  const addFilesRef = useRef(addFiles);
  addFilesRef.current = addFiles;

  useEffect(() => {
    const onPaste = (event: ClipboardEvent) => {
      if (pausedRef.current) return;
      const files = pastedPictures(event);
      if (files.length === 0) return;
      event.preventDefault();
      void addFilesRef.current(files, true);
    };
    // Files dragged anywhere else are only held back, so the web view never opens one.
    const holdFiles = (event: DragEvent) => {
      if (draggingFiles(event)) event.preventDefault();
    };
    window.addEventListener("paste", onPaste);
    window.addEventListener("dragover", holdFiles);
    window.addEventListener("drop", holdFiles);
    return () => {
      window.removeEventListener("paste", onPaste);
      window.removeEventListener("dragover", holdFiles);
      window.removeEventListener("drop", holdFiles);
    };
  }, []);

  const commandsRef = props.commands;
  useEffect(() => {
    commandsRef.current = { openPicker: () => inputRef.current?.click(), collapse };
    return () => {
      commandsRef.current = null;
    };
  }, [commandsRef, collapse]);

  const copy = useCallback(
    async (image: ImageMeta) => {
      if (!library.ready) return;
      try {
        await writePng(await toPngBytes(await getBlob(image.id)));
      } catch {
        notify(COPY_FAILED, "error");
        return;
      }
      desktopBridge()?.didCopy?.();
      clearTimeout(copiedTimer.current);
      setCopiedId(image.id);
      copiedTimer.current = setTimeout(() => setCopiedId(""), COPIED_MS);
      library.markUsed(image.id).catch(() => {});
    },
    [library, getBlob, notify],
  );

  const trashOne = useCallback(
    async (image: ImageMeta) => {
      if (await library.trash(image.id)) {
        collapse();
        props.onTrashed(image);
      }
    },
    [library, collapse, props],
  );

  const bulkTrash = useCallback(async () => {
    const chosen = shown.filter((image) => selected.includes(image.id));
    let trashed = 0;
    for (const image of chosen) if (await library.trash(image.id)) trashed += 1;
    props.setSelecting(false);
    const message = bulkTrashMessage(trashed, chosen.length - trashed);
    if (message === "undo") props.onTrashed(chosen[0]!);
    else notify(message, trashed === 0 ? "error" : "ok");
  }, [shown, selected, library, props, notify]);

  const toggleExpanded = (id: string) => {
    setRenameId("");
    setMoveMenu(null);
    setExpandedId((current) => (current === id ? "" : id));
  };

  const cardRef = useRef<HTMLDivElement>(null);
  const tileRefs = useRef(new Map<string, HTMLElement>());
  useExpandedScroll(expanded?.id ?? "", tileRefs, cardRef);

  const openMoveMenu = (id: string, button: HTMLElement) =>
    setMoveMenu({
      id,
      // The gallery scrolls and clips: the room below ends at its own bottom edge.
      up: moveMenuOpensUp(
        button.getBoundingClientRect(),
        button.closest(".image-gallery")?.getBoundingClientRect().bottom ?? window.innerHeight,
        library.folders.length,
      ),
    });

  const moveMenuFor = (image: ImageMeta) =>
    moveMenu?.id === image.id && (
      <ImageMoveMenu
        folders={library.folders}
        current={image.folder}
        upwards={moveMenu.up}
        onClose={() => setMoveMenu(null)}
        onMove={(folder) => {
          setMoveMenu(null);
          void library.moveImage(image.id, folder);
        }}
      />
    );

  const folderLabel = (image: ImageMeta) =>
    image.folder !== undefined && library.folders.some((folder) => folder.name === image.folder)
      ? image.folder
      : "未分类";

  const detailCard = (image: ImageMeta) => (
    <div
      ref={cardRef}
      className="row-detail image-detail"
      style={grid ? { gridColumn: "1 / -1" } : undefined}
    >
      <div className="row-detail-inner">
        <div className="image-detail-picture">
          {(fulls.urls.get(image.id) ?? thumbs.urls.get(image.id)) ? (
            <img src={fulls.urls.get(image.id) ?? thumbs.urls.get(image.id)} alt={image.title} />
          ) : (
            <span className="image-detail-loading">正在读取…</span>
          )}
        </div>
        <p className="image-facts">{imageFacts(image)}</p>
        <div className="image-folder-line">
          <span>目录</span>
          <span className="image-move-anchor">
            <button
              type="button"
              aria-haspopup="menu"
              onClick={(event) => openMoveMenu(image.id, event.currentTarget)}
            >
              {folderLabel(image)}
            </button>
          </span>
        </div>
        {renameId === image.id ? (
          <ImageRenameForm
            title={image.title}
            onCancel={() => setRenameId("")}
            onSave={async (title) => {
              await library.rename(image.id, title);
              setRenameId("");
              notify("已改名");
            }}
          />
        ) : (
          <div className="row-actions image-actions">
            <button type="button" className="primary" onClick={() => void copy(image)}>
              {copiedId === image.id ? "已复制" : "复制"}
            </button>
            <button type="button" onClick={() => setRenameId(image.id)}>
              改名
            </button>
            <button
              type="button"
              aria-pressed={image.pinned === true}
              onClick={() => void library.togglePinned(image.id)}
            >
              {image.pinned ? "已收藏" : "收藏"}
            </button>
            <span className="image-move-anchor">
              <button
                type="button"
                aria-label="更多操作"
                title="更多操作"
                aria-haspopup="menu"
                onClick={(event) => openMoveMenu(image.id, event.currentTarget)}
              >
                <ImageIcon name="more" />
              </button>
              {moveMenuFor(image)}
            </span>
            <button type="button" className="danger" onClick={() => void trashOne(image)}>
              删除
            </button>
          </div>
        )}
      </div>
    </div>
  );

  const pin = (image: ImageMeta) =>
    !compact &&
    !inTrash && (
      <button
        type="button"
        className="image-tile-pin"
        aria-pressed={image.pinned === true}
        aria-label={image.pinned ? "取消收藏" : "收藏"}
        title={image.pinned ? "取消收藏" : "收藏"}
        onClick={() => void library.togglePinned(image.id)}
      >
        <ImageIcon name="star" filled={image.pinned === true} />
      </button>
    );

  const copyButton = (image: ImageMeta) =>
    !inTrash && (
      <button
        type="button"
        className="image-tile-copy"
        aria-label={"复制图片 " + image.title}
        title="复制"
        onClick={() => void copy(image)}
      >
        <CopyIcon copied={copiedId === image.id} />
      </button>
    );

  const checkbox = (image: ImageMeta) =>
    bulk && (
      <input
        type="checkbox"
        className="row-check"
        aria-label={"选择 " + image.title}
        checked={selected.includes(image.id)}
        onChange={() =>
          setSelection((current) =>
            current.includes(image.id)
              ? current.filter((id) => id !== image.id)
              : [...current, image.id],
          )
        }
      />
    );

  const activate = (image: ImageMeta) => {
    if (compact) void copy(image);
    else if (bulk)
      setSelection((current) =>
        current.includes(image.id)
          ? current.filter((id) => id !== image.id)
          : [...current, image.id],
      );
    else if (!inTrash) toggleExpanded(image.id);
  };

  const trashActions = (image: ImageMeta) => (
    <div className="row-actions">
      <button
        type="button"
        onClick={async () => {
          if (await library.restore(image.id)) notify("已恢复");
        }}
      >
        恢复
      </button>
      <button type="button" className="danger" onClick={() => setDeleteTarget(image)}>
        永久删除
      </button>
    </div>
  );

  const picture = (image: ImageMeta) => {
    const url = thumbs.urls.get(image.id);
    return url ? <img className="image-tile-pic" src={url} alt="" draggable={false} /> : null;
  };

  const tile = (image: ImageMeta) => {
    const classes = ["image-tile"];
    if (expandedId === image.id && !compact) classes.push("selected");
    if (copiedId === image.id) classes.push("copied");
    if (selected.includes(image.id)) classes.push("checked");
    return (
      <div
        key={image.id}
        className={classes.join(" ")}
        data-image-id={image.id}
        ref={(node) => {
          if (node) tileRefs.current.set(image.id, node);
          else tileRefs.current.delete(image.id);
        }}
      >
        <button
          type="button"
          className="image-tile-thumb"
          aria-label={(compact ? "复制 " : "") + image.title}
          aria-expanded={compact || bulk ? undefined : expandedId === image.id}
          onClick={() => activate(image)}
        >
          {picture(image)}
        </button>
        {checkbox(image)}
        {!bulk && pin(image)}
        {!bulk && copyButton(image)}
        <span className="image-tile-title" title={image.title}>
          {compact && copiedId === image.id ? "已复制" : image.title}
        </span>
        {inTrash && trashActions(image)}
      </div>
    );
  };

  const row = (image: ImageMeta) => {
    const classes = ["native-row", "image-row"];
    if (inTrash) classes.push("trash-row");
    if (expandedId === image.id) classes.push("selected");
    if (copiedId === image.id) classes.push("copied");
    if (image.pinned) classes.push("pinned");
    return (
      <article
        key={image.id}
        className={classes.join(" ")}
        data-image-id={image.id}
        ref={(node) => {
          if (node) tileRefs.current.set(image.id, node);
          else tileRefs.current.delete(image.id);
        }}
      >
        <div className="row-line">
          {checkbox(image)}
          <button
            type="button"
            className="row-main"
            aria-label={image.title}
            aria-expanded={bulk || inTrash ? undefined : expandedId === image.id}
            onClick={() => activate(image)}
          >
            <span className="image-tile-thumb">{picture(image)}</span>
            <span className="row-copy">
              <span className="row-title">{image.title}</span>
              <span className="row-folder">{imageFacts(image)}</span>
            </span>
          </button>
          {!bulk && pin(image)}
          {!bulk && copyButton(image)}
          {inTrash && trashActions(image)}
        </div>
        {expanded?.id === image.id && detailCard(image)}
      </article>
    );
  };

  /** Grid tiles with the detail card after the last tile of the expanded tile's row. */
  const gridChildren = (): ReactNode[] => {
    const index = expanded ? shown.findIndex((image) => image.id === expanded.id) : -1;
    const cardAfter =
      index < 0
        ? -1
        : Math.min(shown.length - 1, (Math.floor(index / GRID_COLUMNS) + 1) * GRID_COLUMNS - 1);
    return shown.map((image, i) => (
      <Fragment key={image.id}>
        {tile(image)}
        {i === cardAfter && expanded && detailCard(expanded)}
      </Fragment>
    ));
  };

  const body = (): ReactNode => {
    if (library.loadError !== "") {
      return (
        <div className="native-empty">
          <strong>{library.loadError}</strong>
          <button type="button" onClick={() => void library.retry()}>
            重试
          </button>
        </div>
      );
    }
    if (!library.ready) {
      return (
        <div className="native-empty">
          <strong>正在读取图片…</strong>
        </div>
      );
    }
    if (shown.length === 0) {
      const text = emptyGalleryText(filter, query.trim() !== "", live.length > 0, compact);
      return (
        <div className={text.onboarding ? "native-empty onboarding" : "native-empty"}>
          <strong>{text.title}</strong>
          <span>{text.line}</span>
          {text.onboarding && (
            <>
              <button type="button" className="primary" onClick={() => inputRef.current?.click()}>
                新增第一张
              </button>
              <small>图片加密保存，只留在这台设备上</small>
            </>
          )}
        </div>
      );
    }
    const listClasses = ["native-list", "list-switch"];
    if (grid) listClasses.push("image-grid");
    if (bulk) listClasses.push("bulk");
    return (
      <div key={grid ? "grid" : "list"} className={listClasses.join(" ")}>
        {grid ? gridChildren() : shown.map(row)}
      </div>
    );
  };

  return (
    <div
      className={compact ? "image-gallery compact" : "image-gallery"}
      onDragOver={(event) => {
        if (!draggingFiles(event)) return;
        event.preventDefault();
        if (!paused) setDragOver(true);
      }}
      onDragLeave={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDragOver(false);
      }}
      onDrop={(event) => {
        if (!draggingFiles(event)) return;
        event.preventDefault();
        setDragOver(false);
        if (!paused) void addFiles(Array.from(event.dataTransfer.files), false);
      }}
    >
      <input
        ref={inputRef}
        type="file"
        accept={IMAGE_TYPES.join(",")}
        multiple
        hidden
        data-image-picker=""
        onChange={(event) => {
          const files = Array.from(event.currentTarget.files ?? []);
          event.currentTarget.value = "";
          void addFiles(files, false);
        }}
      />
      {body()}
      {bulk && (
        <div className="bulk-bar">
          <span>{"已选 " + selected.length + " 张"}</span>
          <button
            type="button"
            onClick={() =>
              setSelection(
                selected.length === shown.length && shown.length > 0
                  ? []
                  : shown.map((image) => image.id),
              )
            }
          >
            {selected.length === shown.length && shown.length > 0 ? "全不选" : "全选"}
          </button>
          <button
            type="button"
            className="danger"
            disabled={selected.length === 0}
            onClick={() => void bulkTrash()}
          >
            删除
          </button>
          <button type="button" onClick={() => props.setSelecting(false)}>
            完成
          </button>
        </div>
      )}
      <DropHint
        className={compact ? "image-drop-hint compact" : "image-drop-hint"}
        visible={dragOver}
      >
        松开即可添加图片
      </DropHint>
      {deleteTarget && (
        <ImageDeleteDialog
          image={deleteTarget}
          close={() => setDeleteTarget(null)}
          confirm={async () => {
            await library.remove(deleteTarget.id);
            thumbs.release(deleteTarget.id);
            fulls.release(deleteTarget.id);
            setDeleteTarget(null);
            notify("已永久删除");
          }}
        />
      )}
    </div>
  );
}
