// The loaded pictures and folders, and every store operation with its message.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { expiredImages } from "./expiry";
import {
  folderFilter,
  folderOfFilter,
  trashList,
  validImageFilter,
  type ImageFilter,
} from "../galleryModel/gallery";
import { openFailureKind, type OpenFailureKind } from "../../vault/storageProbe";
import { imageStoreFor, type ImageStore } from "./imageStore";
import { displayedError } from "./messages";
import { imageFolderName } from "./names";
import type { ImageFolder, ImageMeta } from "./records";

export type ImageToast = (message: string, tone?: "ok" | "error", ms?: number) => void;
/** Receives a folder operation's failure text instead of the toast line. */
export type ErrorReceiver = (message: string) => void;

export const libraryMessages = {
  loadFailed: "图片读取失败，原数据没有改动。",
  damaged: "本机保存的图片打不开：图片数据已损坏。话术、账号和设置不受影响。",
  noRoom: "磁盘空间不够，图片暂时打不开。腾出一些空间后再试，原数据没有改动。",
  trashFailed: "删除失败，图片没有改动",
  restoreFailed: "恢复失败，图片仍在回收站",
  pinFailed: "收藏保存失败，图片没有改动",
  moveFailed: "移动失败，图片没有改动",
  movedUnfiled: "已移到未分类",
  folderCreated: "目录已创建",
  createFailed: "创建失败，请重试",
  folderRenamed: "目录已重命名",
  renameFailed: "重命名失败，请重试",
  orderSaved: "目录顺序已更新",
  orderFailed: "目录排序保存失败，原顺序已保留",
  colorSaved: "颜色已更新",
  colorFailed: "颜色没有保存，请重试",
  deleteFailed: "删除失败，图片没有改动",
} as const;

const FOLDER_MS = 2000;
const ORDER_MS = 1800;
const FAILURE_MS = 2400;

export function movedImageText(folder: string | undefined): string {
  return folder === undefined ? libraryMessages.movedUnfiled : "已移到「" + folder + "」";
}

export function folderDeletedText(name: string): string {
  return "已删除目录「" + name + "」";
}

/** What the gallery says when the picture database does not open. */
function unopenedText(kind: OpenFailureKind): string {
  if (kind === "damaged") return libraryMessages.damaged;
  return kind === "no-room" ? libraryMessages.noRoom : libraryMessages.loadFailed;
}

function replaceById(list: readonly ImageMeta[], meta: ImageMeta): ImageMeta[] {
  return list.map((entry) => (entry.id === meta.id ? meta : entry));
}

/** Newly listed pictures join those already loaded, newest first. */
function mergeListed(current: readonly ImageMeta[] | undefined, listed: ImageMeta[]): ImageMeta[] {
  if (!current) return listed;
  const known = new Set(current.map((image) => image.id));
  return [...current, ...listed.filter((image) => !known.has(image.id))].sort(
    (a, b) => b.createdAt - a.createdAt,
  );
}

export function useImageLibrary(deviceKey: string, active: boolean, notify: ImageToast) {
  const [ready, setReady] = useState(false);
  const [loadError, setLoadError] = useState("");
  // The picture database's file does not open while a new database takes writes.
  const [damaged, setDamaged] = useState(false);
  const [all, setAll] = useState<ImageMeta[] | undefined>(undefined);
  const [folders, setFolders] = useState<ImageFolder[]>([]);
  const [rawFilter, setRawFilter] = useState<ImageFilter>("all");
  const loadingRef = useRef(false);

  const filter = validImageFilter(rawFilter, folders);
  const images = useMemo(() => all?.filter((image) => image.deletedAt === undefined), [all]);
  const trashed = useMemo(() => trashList(all ?? []), [all]);

  const storeOf = useCallback(() => imageStoreFor(deviceKey), [deviceKey]);

  const load = useCallback(async () => {
    if (deviceKey === "" || loadingRef.current) return;
    loadingRef.current = true;
    try {
      let store: ImageStore;
      try {
        store = await storeOf();
      } catch (error) {
        const kind = await openFailureKind(error);
        setDamaged(kind === "damaged");
        setLoadError(unopenedText(kind));
        return;
      }
      setDamaged(false);
      const [listed, listedFolders] = await Promise.all([store.list(), store.listFolders()]);
      setAll((current) => mergeListed(current, listed));
      setFolders(listedFolders);
      setLoadError("");
      setReady(true);
    } catch {
      setLoadError(libraryMessages.loadFailed);
    } finally {
      loadingRef.current = false;
    }
  }, [deviceKey, storeOf]);

  const wanted = active && deviceKey !== "";
  const loadedOnceRef = useRef(false);
  useEffect(() => {
    if (!wanted || loadedOnceRef.current) return;
    loadedOnceRef.current = true;
    void load();
  }, [wanted, load]);

  const failed = useCallback(
    (error: unknown, fallback: string, onError?: ErrorReceiver) => {
      const text = displayedError(error, fallback);
      if (onError) onError(text);
      else notify(text, "error", FAILURE_MS);
    },
    [notify],
  );

  const withStore = useCallback(
    async <T>(run: (store: ImageStore) => Promise<T>): Promise<T> => run(await storeOf()),
    [storeOf],
  );

  const updateOne = useCallback((meta: ImageMeta) => {
    setAll((current) => (current ? replaceById(current, meta) : current));
  }, []);

  const addImage = useCallback(
    async (blob: Blob, title: string, folder?: string) => {
      let store: ImageStore;
      try {
        store = await storeOf();
      } catch {
        throw new Error(libraryMessages.loadFailed);
      }
      const meta = await store.add(blob, title, folder);
      setAll((current) => [meta, ...(current ?? [])]);
      return meta;
    },
    [storeOf],
  );

  const rename = useCallback(
    async (id: string, title: string) => {
      const meta = await withStore((store) => store.rename(id, title));
      updateOne(meta);
      return meta;
    },
    [withStore, updateOne],
  );

  const remove = useCallback(
    async (id: string) => {
      await withStore((store) => store.remove(id));
      setAll((current) => current?.filter((image) => image.id !== id));
    },
    [withStore],
  );

  const changeWith = useCallback(
    async (run: (store: ImageStore) => Promise<ImageMeta>, fallback: string) => {
      try {
        updateOne(await withStore(run));
        return true;
      } catch (error) {
        failed(error, fallback);
        return false;
      }
    },
    [withStore, updateOne, failed],
  );

  const trash = useCallback(
    (id: string) => changeWith((store) => store.trash(id), libraryMessages.trashFailed),
    [changeWith],
  );
  const restore = useCallback(
    (id: string) => changeWith((store) => store.restore(id), libraryMessages.restoreFailed),
    [changeWith],
  );

  const togglePinned = useCallback(
    async (id: string) => {
      const image = all?.find((entry) => entry.id === id);
      if (!image || image.deletedAt !== undefined) return;
      await changeWith(
        (store) => store.setPinned(id, image.pinned !== true),
        libraryMessages.pinFailed,
      );
    },
    [all, changeWith],
  );

  const markUsed = useCallback(
    async (id: string) => {
      const store = await storeOf();
      const before = Date.now();
      await store.markUsed(id);
      setAll((current) =>
        current?.map((image) => (image.id === id ? { ...image, lastUsedAt: before } : image)),
      );
    },
    [storeOf],
  );

  const moveImage = useCallback(
    async (id: string, folder?: string) => {
      try {
        const meta = await withStore((store) => store.moveImage(id, folder));
        updateOne(meta);
        notify(movedImageText(meta.folder), "ok", FOLDER_MS);
        return true;
      } catch (error) {
        failed(error, libraryMessages.moveFailed);
        return false;
      }
    },
    [withStore, updateOne, notify, failed],
  );

  const createFolder = useCallback(
    async (name: string, onError?: ErrorReceiver) => {
      try {
        const next = await withStore((store) => store.createFolder(name));
        setFolders(next);
        notify(libraryMessages.folderCreated, "ok", FOLDER_MS);
        return next[next.length - 1]?.name;
      } catch (error) {
        failed(error, libraryMessages.createFailed, onError);
        return undefined;
      }
    },
    [withStore, notify, failed],
  );

  const renameFolder = useCallback(
    async (from: string, to: string, onError?: ErrorReceiver) => {
      const old = folders.find(
        (folder) => folder.name.toLowerCase() === imageFolderName(from).toLowerCase(),
      );
      try {
        const next = await withStore((store) => store.renameFolder(from, to));
        const renamed = imageFolderName(to);
        setFolders(next);
        if (old) {
          setAll((current) =>
            current?.map((image) =>
              image.folder === old.name
                ? { ...image, folder: renamed, updatedAt: Date.now() }
                : image,
            ),
          );
          setRawFilter((current) =>
            folderOfFilter(current) === old.name ? folderFilter(renamed) : current,
          );
        }
        if (renamed !== old?.name) notify(libraryMessages.folderRenamed, "ok", FOLDER_MS);
        return renamed;
      } catch (error) {
        failed(error, libraryMessages.renameFailed, onError);
        return undefined;
      }
    },
    [folders, withStore, notify, failed],
  );

  const reorderFolder = useCallback(
    async (moved: string, target: string) => {
      try {
        setFolders(await withStore((store) => store.reorderFolders(moved, target)));
        notify(libraryMessages.orderSaved, "ok", ORDER_MS);
      } catch (error) {
        failed(error, libraryMessages.orderFailed);
      }
    },
    [withStore, notify, failed],
  );

  const setFolderColor = useCallback(
    async (name: string, color: string, onError?: ErrorReceiver) => {
      try {
        setFolders(await withStore((store) => store.setFolderColor(name, color)));
        notify(libraryMessages.colorSaved, "ok", FOLDER_MS);
        return true;
      } catch (error) {
        failed(error, libraryMessages.colorFailed, onError);
        return false;
      }
    },
    [withStore, notify, failed],
  );

  const deleteFolder = useCallback(
    async (name: string, onError?: ErrorReceiver) => {
      const folder = folders.find(
        (entry) => entry.name.toLowerCase() === imageFolderName(name).toLowerCase(),
      );
      try {
        setFolders(await withStore((store) => store.deleteFolder(name)));
        if (folder) {
          setAll((current) =>
            current?.map((image) => {
              if (image.folder !== folder.name) return image;
              const { folder: _dropped, ...rest } = image;
              return { ...rest, updatedAt: Date.now() };
            }),
          );
          setRawFilter((current) => (folderOfFilter(current) === folder.name ? "all" : current));
        }
        notify(folderDeletedText(folder?.name ?? name), "ok", FOLDER_MS);
        return true;
      } catch (error) {
        failed(error, libraryMessages.deleteFailed, onError);
        return false;
      }
    },
    [folders, withStore, notify, failed],
  );

  /** Removes the trashed pictures whose time has run out, silently; resolves to the count. */
  const purgeExpired = useCallback(
    async (days: number) => {
      if (!all) return 0;
      let removed = 0;
      for (const image of expiredImages(all, days, Date.now())) {
        try {
          await withStore((store) => store.remove(image.id));
          setAll((current) => current?.filter((entry) => entry.id !== image.id));
          removed += 1;
        } catch {
          // Tried again at the next load.
        }
      }
      return removed;
    },
    [all, withStore],
  );

  const getBlob = useCallback((id: string) => withStore((store) => store.getBlob(id)), [withStore]);
  const getThumb = useCallback(
    (id: string) => withStore((store) => store.getThumb(id)),
    [withStore],
  );

  const setFilter = useCallback((next: ImageFilter) => setRawFilter(next), []);

  return {
    ready,
    loadError,
    damaged,
    images,
    trashed,
    folders,
    filter,
    setFilter,
    retry: load,
    addImage,
    rename,
    remove,
    trash,
    restore,
    togglePinned,
    markUsed,
    moveImage,
    createFolder,
    renameFolder,
    reorderFolder,
    setFolderColor,
    deleteFolder,
    purgeExpired,
    getBlob,
    getThumb,
  };
}

export type ImageLibrary = ReturnType<typeof useImageLibrary>;
