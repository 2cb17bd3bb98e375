// The mini window's scope tabs and folder chips in the image view.
import { folderFilter, folderOfFilter } from "../galleryModel/gallery";
import type { ImageLibrary } from "../store/useImageLibrary";

const UNFILED = "uncategorized";

export function miniGalleryStrips(library: ImageLibrary) {
  const scopes = [
    { id: "all", label: "全部" },
    { id: "pinned", label: "收藏" },
    { id: "recent", label: "最近" },
  ];
  const chips = [
    ...library.folders.map((folder) => ({ id: folderFilter(folder.name), label: folder.name })),
    { id: UNFILED, label: "未分类" },
  ];
  const filter = library.filter === "trash" ? "all" : library.filter;
  return {
    scopes,
    chips,
    activeScope: folderOfFilter(filter) === undefined && filter !== UNFILED ? filter : "",
    activeChip: folderOfFilter(filter) !== undefined || filter === UNFILED ? filter : "",
    select: (id: string) => library.setFilter(id),
  };
}
