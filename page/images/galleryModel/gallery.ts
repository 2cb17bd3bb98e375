// The gallery's pure model: filters, counts, search, titles, facts and batch messages.
import type { ImageFolder, ImageMeta } from "../store/records";

export type ImageFilter = string;
export type GalleryLayout = "grid" | "list";

export const RECENT_LIMIT = 50;
const FOLDER_PREFIX = "folder:";

export function folderFilter(name: string): ImageFilter {
  return FOLDER_PREFIX + name;
}

export function folderOfFilter(filter: ImageFilter): string | undefined {
  return filter.startsWith(FOLDER_PREFIX) ? filter.slice(FOLDER_PREFIX.length) : undefined;
}

/** Any filter that is not one of the five or a folder that exists counts as `all`. */
export function validImageFilter(filter: string, folders: readonly ImageFolder[]): ImageFilter {
  if (["all", "pinned", "recent", "uncategorized", "trash"].includes(filter)) return filter;
  const folder = folderOfFilter(filter);
  return folder !== undefined && folders.some((entry) => entry.name === folder) ? filter : "all";
}

function isFiled(image: ImageMeta, folders: readonly ImageFolder[]): boolean {
  return image.folder !== undefined && folders.some((folder) => folder.name === image.folder);
}

/** The live pictures a filter shows (`trash` is the trash list's own). */
export function filterImages(
  images: readonly ImageMeta[],
  filter: ImageFilter,
  folders: readonly ImageFolder[],
): ImageMeta[] {
  switch (filter) {
    case "all":
      return images.slice();
    case "pinned":
      return images.filter((image) => image.pinned === true);
    case "recent":
      return images
        .filter((image) => image.lastUsedAt !== undefined)
        .sort((a, b) => b.lastUsedAt! - a.lastUsedAt!)
        .slice(0, RECENT_LIMIT);
    case "uncategorized":
      return images.filter((image) => !isFiled(image, folders));
  }
  const folder = folderOfFilter(filter);
  return images.filter((image) => folder !== undefined && image.folder === folder);
}

export interface ImageFolderCounts {
  live: number;
  unfiled: number;
  pinned: number;
  byFolder: Map<string, number>;
}

export function imageFolderCounts(
  images: readonly ImageMeta[],
  folders: readonly ImageFolder[],
): ImageFolderCounts {
  const byFolder = new Map(folders.map((folder) => [folder.name, 0]));
  let unfiled = 0;
  for (const image of images) {
    const count = image.folder === undefined ? undefined : byFolder.get(image.folder);
    if (count === undefined) unfiled += 1;
    else byFolder.set(image.folder!, count + 1);
  }
  const pinned = images.filter((image) => image.pinned === true).length;
  return { live: images.length, unfiled, pinned, byFolder };
}

export function trashList(all: readonly ImageMeta[]): ImageMeta[] {
  return all
    .filter((image) => image.deletedAt !== undefined)
    .sort((a, b) => b.deletedAt! - a.deletedAt!);
}

/** The pictures shown for a filter and search text, in their shown order. */
export function shownImages(
  live: readonly ImageMeta[],
  trashed: readonly ImageMeta[],
  filter: ImageFilter,
  query: string,
  folders: readonly ImageFolder[],
): ImageMeta[] {
  const base = filter === "trash" ? trashed.slice() : filterImages(live, filter, folders);
  const parts = query.trim().toLowerCase().split(/\s+/).filter(Boolean);
  if (parts.length > 0) {
    return base.filter((image) => {
      const title = image.title.toLowerCase();
      return parts.every((part) => title.includes(part));
    });
  }
  if (filter === "recent" || filter === "trash") return base;
  return [
    ...base.filter((image) => image.pinned === true),
    ...base.filter((image) => image.pinned !== true),
  ];
}

export function imageSectionTitle(filter: ImageFilter): string {
  switch (filter) {
    case "all":
      return "全部图片";
    case "pinned":
      return "收藏";
    case "trash":
      return "回收站";
    case "recent":
      return "最近使用";
  }
  return folderOfFilter(filter) ?? "未分类";
}

const two = (n: number) => String(n).padStart(2, "0");

/** "图片 MM-DD HH:mm" in local time. */
export function pastedImageTitle(date: Date): string {
  return (
    "图片 " +
    two(date.getMonth() + 1) +
    "-" +
    two(date.getDate()) +
    " " +
    two(date.getHours()) +
    ":" +
    two(date.getMinutes())
  );
}

const PASTED_NAME = /^image\.[A-Za-z0-9_]+$/i;
const LAST_EXTENSION = /\.[^./\\]*$/;

/** The title of an added file: its name without the last extension, or the pasted title. */
export function titleForFile(name: string, pasted: boolean, now: Date): string {
  const trimmed = name.trim();
  if (trimmed === "" || (pasted && PASTED_NAME.test(trimmed))) return pastedImageTitle(now);
  const stem = trimmed.replace(LAST_EXTENSION, "");
  return stem !== "" ? stem : pastedImageTitle(now);
}

/** Width × height and size; the size alone when a side is unknown. */
export function imageFacts(image: Pick<ImageMeta, "width" | "height" | "size">): string {
  const size =
    image.size < 1_048_576
      ? Math.max(1, Math.round(image.size / 1024)) + " KB"
      : (image.size / 1_048_576).toFixed(1) + " MB";
  return image.width > 0 && image.height > 0
    ? image.width + "×" + image.height + " · " + size
    : size;
}

export interface BatchResult {
  added: number;
  notAdded: number;
  firstError: string;
  savedBytes: number;
  failedCompressions: number;
  lastNotice: string;
}

/** `formatSize` is the compression's size format. */
export function batchMessage(result: BatchResult, formatSize: (bytes: number) => string): string {
  const { added, notAdded, firstError } = result;
  if (added === 0) return firstError;
  if (notAdded > 0) return "已添加 " + added + " 张，有 " + notAdded + " 张没有添加：" + firstError;
  if (added === 1) {
    return result.lastNotice !== ""
      ? "图片已加密保存（" + result.lastNotice + "）"
      : "图片已加密保存";
  }
  let text = "已添加 " + added + " 张图片";
  if (result.savedBytes > 0) text += "，压缩省了 " + formatSize(result.savedBytes);
  if (result.failedCompressions > 0) {
    text += "，有 " + result.failedCompressions + " 张压缩没成功，已保存原图";
  }
  return text;
}

export function bulkTrashMessage(trashed: number, failed: number): string | "undo" {
  if (trashed === 0) return "删除失败，图片没有改动";
  if (failed === 0 && trashed === 1) return "undo";
  if (failed === 0) return "已把 " + trashed + " 张图片移到回收站，可在回收站恢复";
  return "已移到回收站 " + trashed + " 张，有 " + failed + " 张没有成功";
}

/** The stored gallery layout: "list" for the list, anything else the grid. */
export function parseGalleryLayout(stored: string | null): GalleryLayout {
  return stored === "list" ? "list" : "grid";
}
