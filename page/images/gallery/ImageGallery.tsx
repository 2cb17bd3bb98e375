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
import { DropHint } from "../../ui/components";
import { addPictureFiles, draggingFiles } from "./addPictures";
import {
  bulkTrashMessage,
  folderOfFilter,
  shownImages,
  type GalleryLayout,
} from "../galleryModel/gallery";
import { GalleryBulkBar } from "../galleryParts/GalleryBulkBar";
import { GalleryEmpty, GalleryLoadFailed, GalleryReading } from "../galleryParts/GalleryNotice";
import { ImageDetailCard } from "../galleryParts/ImageDetailCard";
import { ImageRow } from "../galleryParts/ImageRow";
import { ImageTile } from "../galleryParts/ImageTile";
import type { GalleryItemView } from "../galleryParts/itemView";
import { activationOf, detailCardAfter, listClassName, toggledId } from "../galleryModel/model";
import { useGalleryCommands, type GalleryCommands } from "./useGalleryCommands";
import { useImageCopy } from "./useImageCopy";
import { useWindowPictureDrops } from "./useWindowPictureDrops";
import { ImageDeleteDialog } from "../galleryParts/ImageDeleteDialog";
import { moveMenuOpensUp } from "../galleryParts/ImageMoveMenu";
import { trackImageOperation } from "../store/tracking";
import { IMAGE_TYPES, type ImageMeta } from "../store/records";
import type { ImageLibrary, ImageToast } from "../store/useImageLibrary";
import { useObjectUrls } from "./useObjectUrls";
import { useExpandedScroll } from "./useExpandedScroll";

export type { GalleryCommands } from "./useGalleryCommands";

export interface GalleryCounts {
  total: number;
  shown: number;
  expanded: boolean;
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
  /** Offered when the picture database is damaged: bringing the pictures back from a backup. */
  repairPictures?: ReactNode;
}

export function ImageGallery(props: ImageGalleryProps) {
  const { library, query, compact, layout, paused, selecting, notify } = props;
  const [expandedId, setExpandedId] = useState("");
  const [renameId, setRenameId] = useState("");
  const [moveMenu, setMoveMenu] = useState<{ id: string; up: boolean } | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<ImageMeta | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const [dragOver, setDragOver] = useState(false);
  const thumbs = useObjectUrls();
  const fulls = useObjectUrls();
  const inputRef = useRef<HTMLInputElement>(null);
  const { copiedId, copy } = useImageCopy(library, notify);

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

  const collapse = useCallback(() => {
    setExpandedId("");
    setRenameId("");
    setMoveMenu(null);
  }, []);
  const openPicker = useCallback(() => inputRef.current?.click(), []);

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
  useWindowPictureDrops(paused, addFiles);
  useGalleryCommands(props.commands, openPicker, collapse);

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
  const itemRefs = useRef(new Map<string, HTMLElement>());
  useExpandedScroll(expanded?.id ?? "", itemRefs, cardRef);

  const openMoveMenu = (id: string, button: HTMLElement) =>
    setMoveMenu({
      id,
      // The room below ends at the gallery's own bottom edge, above the status bar.
      up: moveMenuOpensUp(
        button.getBoundingClientRect(),
        button.closest(".image-gallery")?.getBoundingClientRect().bottom ?? window.innerHeight,
        library.folders.length,
      ),
    });

  const toggleSelected = (image: ImageMeta) =>
    setSelection((current) => toggledId(current, image.id));

  const view: GalleryItemView = {
    compact,
    bulk,
    inTrash,
    expandedId,
    copiedId,
    selected,
    thumbUrl: (id) => thumbs.urls.get(id),
    activate: (image) => {
      const activation = activationOf({ compact, bulk, inTrash });
      if (activation === "copy") void copy(image);
      else if (activation === "select") toggleSelected(image);
      else if (activation === "expand") toggleExpanded(image.id);
    },
    copy: (image) => void copy(image),
    togglePinned: (image) => void library.togglePinned(image.id),
    toggleSelected,
    restore: async (image) => {
      if (await library.restore(image.id)) notify("已恢复");
    },
    requestDelete: setDeleteTarget,
    itemRef: (id, node) => {
      if (node) itemRefs.current.set(id, node);
      else itemRefs.current.delete(id);
    },
  };

  const detailCard = (image: ImageMeta) => (
    <ImageDetailCard
      image={image}
      grid={grid}
      cardRef={cardRef}
      pictureUrl={fulls.urls.get(image.id) ?? thumbs.urls.get(image.id)}
      folders={library.folders}
      copied={copiedId === image.id}
      renaming={renameId === image.id}
      moveMenu={moveMenu?.id === image.id ? moveMenu : null}
      openMoveMenu={(button) => openMoveMenu(image.id, button)}
      closeMoveMenu={() => setMoveMenu(null)}
      moveTo={(folder) => {
        setMoveMenu(null);
        void library.moveImage(image.id, folder);
      }}
      startRename={() => setRenameId(image.id)}
      cancelRename={() => setRenameId("")}
      saveTitle={async (title) => {
        await library.rename(image.id, title);
        setRenameId("");
        notify("已改名");
      }}
      copy={() => void copy(image)}
      togglePinned={() => void library.togglePinned(image.id)}
      trash={() => void trashOne(image)}
    />
  );

  const cardAfter = detailCardAfter(
    expanded ? shown.findIndex((image) => image.id === expanded.id) : -1,
    shown.length,
  );
  const body =
    library.loadError !== "" ? (
      <GalleryLoadFailed
        reason={library.loadError}
        retry={() => void library.retry()}
        repair={library.damaged ? props.repairPictures : undefined}
      />
    ) : !library.ready ? (
      <GalleryReading />
    ) : shown.length === 0 ? (
      <GalleryEmpty
        filter={filter}
        searching={query.trim() !== ""}
        hasPictures={live.length > 0}
        compact={compact}
        openPicker={openPicker}
      />
    ) : (
      <div key={grid ? "grid" : "list"} className={listClassName(grid, bulk)}>
        {grid
          ? shown.map((image, i) => (
              <Fragment key={image.id}>
                <ImageTile image={image} view={view} />
                {i === cardAfter && expanded && detailCard(expanded)}
              </Fragment>
            ))
          : shown.map((image) => (
              <ImageRow
                key={image.id}
                image={image}
                view={view}
                detail={expanded?.id === image.id && detailCard(image)}
              />
            ))}
      </div>
    );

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
      {body}
      {bulk && (
        <GalleryBulkBar
          selected={selected}
          shown={shown}
          setSelection={setSelection}
          trashSelected={() => void bulkTrash()}
          done={() => props.setSelecting(false)}
        />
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
