// What the gallery says when it shows no picture.
import { folderOfFilter, type ImageFilter } from "./gallery";

export interface EmptyText {
  title: string;
  line: string;
  onboarding?: boolean;
}

export function emptyGalleryText(
  filter: ImageFilter,
  searching: boolean,
  hasAnyLive: boolean,
  compact: boolean,
): EmptyText {
  if (searching) return { title: "没有匹配的图片", line: "换个词搜索试试" };
  if (filter === "trash")
    return { title: "回收站是空的", line: "删除的图片会先放在这里，可以恢复" };
  if (filter === "recent") return { title: "还没有复制过图片", line: "复制过的图片会出现在这里" };
  if (filter === "pinned") return { title: "还没有收藏图片", line: "点图片上的星标添加收藏" };
  if (filter === "uncategorized") {
    return {
      title: "没有未分类的图片",
      line: compact ? "回到完整窗口添加图片" : "新增的图片会先放在这里",
    };
  }
  if (folderOfFilter(filter) !== undefined) {
    return {
      title: "这个目录还是空的",
      line: compact ? "回到完整窗口添加图片" : "点右上角的「新增图片」，会放进这个目录",
    };
  }
  if (!hasAnyLive) {
    return compact
      ? { title: "还没有图片", line: "回到完整窗口添加第一张" }
      : {
          title: "还没有图片，先添加第一张",
          line: "把常发的图片存进来，一键复制。",
          onboarding: true,
        };
  }
  return { title: "没有匹配的图片", line: "换个词搜索试试" };
}
