// The hub's side of the gallery: whether it is shown, its layout, the selection switch, the
// counts it reports, the picture undo offer, and the library behind it.
import { useCallback, useEffect, useRef, useState } from "react";
import { KEY_IMAGE_VIEW } from "../../storage/storageKeys";
import { parseGalleryLayout, type GalleryLayout } from "../galleryModel/gallery";
import type { GalleryCommands, GalleryCounts } from "./ImageGallery";
import type { ImageMeta } from "../store/records";
import { useImageLibrary, type ImageToast } from "../store/useImageLibrary";

export const PICTURE_UNDO_MS = 6000;
export const PICTURE_UNDO_TEXT = "图片已移入回收站";

function readLayout(): GalleryLayout {
  try {
    return parseGalleryLayout(globalThis.localStorage?.getItem(KEY_IMAGE_VIEW) ?? null);
  } catch {
    return "grid";
  }
}

/** The last trashed picture, offered for undo; a new item offer (`itemOffer`) ends it. */
export function usePictureUndo(itemOffer: unknown) {
  const [pictureUndo, setPictureUndo] = useState<ImageMeta | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const drop = useCallback(() => {
    clearTimeout(timer.current);
    setPictureUndo(null);
  }, []);
  const offer = useCallback((image: ImageMeta) => {
    clearTimeout(timer.current);
    setPictureUndo(image);
    timer.current = setTimeout(
      () => setPictureUndo((current) => (current === image ? null : current)),
      PICTURE_UNDO_MS,
    );
  }, []);
  useEffect(() => {
    if (itemOffer) drop();
  }, [itemOffer, drop]);
  useEffect(() => () => clearTimeout(timer.current), []);
  return { pictureUndo, offer, drop };
}

export type PictureUndo = ReturnType<typeof usePictureUndo>;

export interface ImageViewOptions {
  /** Known once the vault is open; empty before. */
  deviceKey: string;
  notify: ImageToast;
  undo: PictureUndo;
  /** Ends the item undo offer when a picture offer starts. */
  dropItemUndo: () => void;
  retentionDays: number;
  /** The settings dialog lists picture folders, so it loads the library too. */
  settingsOpen: boolean;
}

export function useImageView(options: ImageViewOptions) {
  const { deviceKey, notify, undo, dropItemUndo, retentionDays, settingsOpen } = options;
  const [imageView, setImageView] = useState(false);
  const [layout, setLayoutState] = useState<GalleryLayout>(readLayout);
  const [selecting, setSelecting] = useState(false);
  const [counts, setCounts] = useState<GalleryCounts>({ total: 0, shown: 0, expanded: false });
  const commands = useRef<GalleryCommands | null>(null);
  const library = useImageLibrary(deviceKey, imageView || settingsOpen, notify);

  // The trash is purged once the library has loaded.
  const { ready, trashed, purgeExpired } = library;
  const purged = useRef(false);
  useEffect(() => {
    if (!ready || purged.current) return;
    purged.current = true;
    if (retentionDays > 0 && trashed.length > 0) void purgeExpired(retentionDays);
  }, [ready, trashed.length, retentionDays, purgeExpired]);

  const setLayout = useCallback((next: GalleryLayout) => {
    setLayoutState(next);
    try {
      globalThis.localStorage?.setItem(KEY_IMAGE_VIEW, next);
    } catch {
      // The choice lasts until the page reloads.
    }
  }, []);

  const enter = useCallback(() => setImageView(true), []);
  const leave = useCallback(() => {
    setImageView(false);
    setSelecting(false);
  }, []);

  const onTrashed = useCallback(
    (image: ImageMeta) => {
      dropItemUndo();
      undo.offer(image);
    },
    [dropItemUndo, undo],
  );

  const undoPictureTrash = useCallback(async () => {
    const image = undo.pictureUndo;
    undo.drop();
    if (image && (await library.restore(image.id))) notify("已恢复");
  }, [undo, library, notify]);

  return {
    /** The key the pictures are sealed under; empty until the vault is open. */
    deviceKey,
    imageView,
    setImageView,
    enter,
    leave,
    layout,
    setLayout,
    selecting,
    setSelecting,
    counts,
    onCounts: setCounts,
    commands,
    library,
    onTrashed,
    pictureUndo: undo.pictureUndo,
    undoPictureTrash,
  };
}

export type ImageView = ReturnType<typeof useImageView>;
