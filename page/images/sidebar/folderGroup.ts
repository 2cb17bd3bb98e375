// The picture folders as one group of the settings folder manager, its operations routed to
// the library. Each operation resolves with the error text to show, empty on success.
import type { FolderGroupBinding, FolderGroupOps } from "../../settings";
import { imageFolderCounts } from "../galleryModel/gallery";
import { imageFolderColor } from "../galleryParts/ImageMoveMenu";
import type { ImageLibrary } from "../store/useImageLibrary";

export const FOLDER_NOT_SAVED = "没有保存，请重试";

/** What the group needs of the library. */
export type ImageFolderLibrary = Pick<
  ImageLibrary,
  | "folders"
  | "images"
  | "createFolder"
  | "renameFolder"
  | "deleteFolder"
  | "setFolderColor"
  | "reorderFolder"
>;

/** Runs an operation that reports failure by giving nothing back (undefined or false). */
async function reported(run: (onError: (text: string) => void) => Promise<unknown>) {
  let received = "";
  const result = await run((text) => {
    received = text;
  });
  if (result !== undefined && result !== false) return "";
  return received !== "" ? received : FOLDER_NOT_SAVED;
}

function folderOps(library: ImageFolderLibrary): FolderGroupOps {
  const reorder = async (source: string, target: string) => {
    // The library tells its own failure ("目录排序保存失败，原顺序已保留").
    await library.reorderFolder(source, target);
    return "";
  };
  return {
    add: (name) => reported((onError) => library.createFolder(name, onError)),
    rename: (from, to) => reported((onError) => library.renameFolder(from, to, onError)),
    remove: (name) => reported((onError) => library.deleteFolder(name, onError)),
    // Picture folders have no automatic colour, so there is nothing to clear to.
    color: (name, color) =>
      color === undefined
        ? Promise.resolve("")
        : reported((onError) => library.setFolderColor(name, color, onError)),
    move: (name, step) => {
      const names = library.folders.map((folder) => folder.name);
      const neighbour = names[names.indexOf(name) + step];
      if (!names.includes(name) || neighbour === undefined) return Promise.resolve("");
      return reorder(name, neighbour);
    },
    reorder,
  };
}

export function imageFolderBinding(library: ImageFolderLibrary): FolderGroupBinding {
  const counts = imageFolderCounts(library.images ?? [], library.folders);
  return {
    group: {
      kind: "image",
      title: "图片目录",
      unit: "张",
      nameMax: 20,
      sortable: true,
      autoColor: false,
      folders: library.folders.map((folder) => ({
        name: folder.name,
        count: counts.byFolder.get(folder.name) ?? 0,
        color: imageFolderColor(library.folders, folder.name),
        locked: false,
      })),
    },
    ops: folderOps(library),
  };
}
