// The gallery's rules that need no DOM: what a press on a picture does, where the detail card
// sits in the grid, the selection and the class names of tiles and rows.
import type { ImageFolder, ImageMeta } from "../store/records";

export const GRID_COLUMNS = 4;

/** What a press on a picture does: copy it in the mini window, tick it while selecting, else
 *  open or close its detail card (the trash has none). */
export type Activation = "copy" | "select" | "expand" | "none";

export function activationOf(mode: {
  compact: boolean;
  bulk: boolean;
  inTrash: boolean;
}): Activation {
  if (mode.compact) return "copy";
  if (mode.bulk) return "select";
  if (!mode.inTrash) return "expand";
  return "none";
}

/** The grid index after which the detail card goes: the last tile of the expanded tile's row,
 *  -1 when nothing is expanded. */
export function detailCardAfter(
  expandedIndex: number,
  count: number,
  columns = GRID_COLUMNS,
): number {
  if (expandedIndex < 0) return -1;
  return Math.min(count - 1, (Math.floor(expandedIndex / columns) + 1) * columns - 1);
}

export function toggledId(ids: readonly string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((entry) => entry !== id) : [...ids, id];
}

/** Every shown picture is ticked (and there is one). */
export function allSelected(selected: readonly string[], shown: readonly ImageMeta[]): boolean {
  return selected.length === shown.length && shown.length > 0;
}

/** "全选" ticks every shown picture; "全不选" once they all are. */
export function selectAllToggled(
  selected: readonly string[],
  shown: readonly ImageMeta[],
): string[] {
  return allSelected(selected, shown) ? [] : shown.map((image) => image.id);
}

/** The folder a picture is filed in, "未分类" when none or its folder is gone. */
export function folderLabelOf(image: ImageMeta, folders: readonly ImageFolder[]): string {
  return image.folder !== undefined && folders.some((folder) => folder.name === image.folder)
    ? image.folder
    : "未分类";
}

export function tileClassName(state: {
  expanded: boolean;
  copied: boolean;
  checked: boolean;
}): string {
  const classes = ["image-tile"];
  if (state.expanded) classes.push("selected");
  if (state.copied) classes.push("copied");
  if (state.checked) classes.push("checked");
  return classes.join(" ");
}

export function rowClassName(state: {
  inTrash: boolean;
  expanded: boolean;
  copied: boolean;
  pinned: boolean;
}): string {
  const classes = ["native-row", "image-row"];
  if (state.inTrash) classes.push("trash-row");
  if (state.expanded) classes.push("selected");
  if (state.copied) classes.push("copied");
  if (state.pinned) classes.push("pinned");
  return classes.join(" ");
}

export function listClassName(grid: boolean, bulk: boolean): string {
  const classes = ["native-list", "list-switch"];
  if (grid) classes.push("image-grid");
  if (bulk) classes.push("bulk");
  return classes.join(" ");
}
