// What every tile and row of the gallery reads: the gallery's mode, its marks and its actions.
import type { ImageMeta } from "../store/records";

export interface GalleryItemView {
  compact: boolean;
  /** Selecting: rows show a checkbox instead of their pin and copy buttons. */
  bulk: boolean;
  inTrash: boolean;
  expandedId: string;
  copiedId: string;
  selected: readonly string[];
  thumbUrl: (id: string) => string | undefined;
  activate: (image: ImageMeta) => void;
  copy: (image: ImageMeta) => void;
  togglePinned: (image: ImageMeta) => void;
  toggleSelected: (image: ImageMeta) => void;
  restore: (image: ImageMeta) => void;
  requestDelete: (image: ImageMeta) => void;
  /** Keeps the element of each picture for the scroll to the expanded one. */
  itemRef: (id: string, node: HTMLElement | null) => void;
}
