// The encrypted picture store over two IndexedDB databases. Every write of a store passes
// through one task chain: it reads in one transaction, encrypts outside it, and puts all its
// records in one read-write transaction with nothing awaited in between, so IndexedDB never
// commits half of it and two writes of one picture never lose each other's change.
import { fromBase64, randomBytes, toBase64 } from "../../crypto/base64";
import { withKeyQueue } from "../../storage/keyQueue";
import { SALT_BYTES } from "../../crypto/params";
import { assertWritesOpen } from "../../storage/writeGate";
import { openDatabase, requestResult, transactionDone, writeTransaction } from "./idb";
import { imageMessages } from "./messages";
import { FOLDER_COLOR, clipImageTitle, findImageFolder, validNewFolderName } from "./names";
import { checkImageFile, imageSize, makeThumbnail, type PixelSize } from "./pictures";
import {
  BLOB_STORE,
  FOLDERS_ID,
  IMAGE_DB,
  MAX_IMAGE_FOLDERS,
  META_STORE,
  SETTINGS_ID,
  THUMB_DB,
  THUMB_STORE,
  isReservedImageId,
  type ImageFolder,
  type ImageMeta,
  type SaltRecord,
  type ThumbRecord,
} from "./records";
import {
  deriveImageKey,
  openFolders,
  openImageRecord,
  openMeta,
  sealBlob,
  sealFolders,
  sealMeta,
} from "./sealing";
import { trackImageOps } from "./tracking";

export const DEFAULT_IMAGE_TITLE = "图片";

export interface ImageStoreDeps {
  indexedDB?: IDBFactory;
  clock?: () => number;
  idMaker?: () => string;
  thumbnailMaker?: (picture: Blob) => Promise<Blob | undefined>;
  imageSize?: (picture: Blob) => Promise<PixelSize>;
}

export interface ImageStore {
  list(): Promise<ImageMeta[]>;
  add(file: Blob, title: string, folder?: string): Promise<ImageMeta>;
  rename(id: string, title: string): Promise<ImageMeta>;
  trash(id: string): Promise<ImageMeta>;
  restore(id: string): Promise<ImageMeta>;
  remove(id: string): Promise<void>;
  getThumb(id: string): Promise<Blob>;
  getBlob(id: string): Promise<Blob>;
  markUsed(id: string): Promise<void>;
  moveImage(id: string, folder?: string): Promise<ImageMeta>;
  setPinned(id: string, pinned: boolean): Promise<ImageMeta>;
  listFolders(): Promise<ImageFolder[]>;
  createFolder(name: string): Promise<ImageFolder[]>;
  renameFolder(from: string, to: string): Promise<ImageFolder[]>;
  reorderFolders(moved: string, target: string): Promise<ImageFolder[]>;
  setFolderColor(name: string, color: string): Promise<ImageFolder[]>;
  deleteFolder(name: string): Promise<ImageFolder[]>;
}

function defaultFactory(): IDBFactory {
  if (typeof indexedDB === "undefined") throw new Error("IndexedDB is not available");
  return indexedDB;
}

/** Reads the salt or makes it, in one read-write transaction so racing openings agree. */
async function readOrCreateSalt(db: IDBDatabase): Promise<Uint8Array<ArrayBuffer>> {
  const tx = db.transaction([META_STORE], "readwrite");
  const done = transactionDone(tx);
  const store = tx.objectStore(META_STORE);
  const request = store.get(SETTINGS_ID);
  let salt = "";
  request.onsuccess = () => {
    const record = request.result as Partial<SaltRecord> | undefined;
    if (record && typeof record.salt === "string") {
      salt = record.salt;
      return;
    }
    salt = toBase64(randomBytes(SALT_BYTES));
    const created: SaltRecord = { id: SETTINGS_ID, salt };
    store.put(created);
  };
  await done;
  return fromBase64(salt);
}

function withoutField<K extends keyof ImageMeta>(meta: ImageMeta, field: K): ImageMeta {
  const copy = { ...meta };
  delete copy[field];
  return copy;
}

interface FolderChange {
  folders: ImageFolder[];
  pictures: ImageMeta[];
}

export async function openImageStore(
  deviceKey: string,
  deps: ImageStoreDeps = {},
): Promise<ImageStore> {
  const factory = deps.indexedDB ?? defaultFactory();
  const clock = deps.clock ?? (() => Date.now());
  const idMaker = deps.idMaker ?? (() => crypto.randomUUID());
  const thumbnailMaker = deps.thumbnailMaker ?? makeThumbnail;
  const sizeOf = deps.imageSize ?? imageSize;

  const db = await openDatabase(factory, IMAGE_DB, [META_STORE, BLOB_STORE]);
  const key = await deriveImageKey(deviceKey, await readOrCreateSalt(db));
  const enqueue = withKeyQueue(factory, IMAGE_DB);

  let thumbs: Promise<IDBDatabase | undefined> | undefined;
  const thumbDb = () =>
    (thumbs ??= openDatabase(factory, THUMB_DB, [THUMB_STORE]).catch(() => undefined));

  /** A tracked write: refused while writes are closed, run after the store's earlier writes. */
  const write = <T>(task: () => Promise<T>): Promise<T> => {
    try {
      assertWritesOpen();
    } catch (error) {
      return Promise.reject(error);
    }
    return enqueue(task);
  };
  const commit = (stores: string[], fill: (tx: IDBTransaction) => void) => {
    assertWritesOpen();
    return writeTransaction(db, stores, fill);
  };

  const readRecord = (store: string, id: string): Promise<unknown> =>
    requestResult(db.transaction([store], "readonly").objectStore(store).get(id));

  const readPicture = async (id: string): Promise<ImageMeta> => {
    if (isReservedImageId(id)) throw new Error(imageMessages.notFound);
    const record = await readRecord(META_STORE, id);
    if (record === undefined) throw new Error(imageMessages.notFound);
    return openMeta(key, record);
  };

  const readFolders = async (): Promise<ImageFolder[]> => {
    const record = await readRecord(META_STORE, FOLDERS_ID);
    return record === undefined ? [] : openFolders(key, record);
  };

  /** Folders and every picture, read in one transaction. */
  const readFoldersAndPictures = async (): Promise<{
    folders: ImageFolder[];
    pictures: ImageMeta[];
  }> => {
    const store = db.transaction([META_STORE], "readonly").objectStore(META_STORE);
    const [folderRecord, records] = await Promise.all([
      requestResult(store.get(FOLDERS_ID)),
      requestResult(store.getAll()),
    ]);
    const pictures = await Promise.all(
      (records as { id: string }[])
        .filter((record) => !isReservedImageId(record.id))
        .map((record) => openMeta(key, record)),
    );
    return {
      folders: folderRecord === undefined ? [] : await openFolders(key, folderRecord),
      pictures,
    };
  };

  const changePicture = (id: string, change: (meta: ImageMeta) => ImageMeta) =>
    write(async () => {
      const next = change(await readPicture(id));
      const sealed = await sealMeta(key, next);
      await commit([META_STORE], (tx) => tx.objectStore(META_STORE).put(sealed));
      return next;
    });

  /** Computes a new folder list (and the pictures it changes); undefined writes nothing. */
  const changeFolders = (
    compute: (folders: ImageFolder[], pictures: ImageMeta[]) => FolderChange | undefined,
    withPictures = false,
  ) =>
    write(async () => {
      const current = withPictures
        ? await readFoldersAndPictures()
        : { folders: await readFolders(), pictures: [] };
      const change = compute(current.folders, current.pictures);
      if (!change) return current.folders;
      const sealedList = await sealFolders(key, FOLDERS_ID, change.folders);
      const sealedPictures = await Promise.all(change.pictures.map((meta) => sealMeta(key, meta)));
      await commit([META_STORE], (tx) => {
        const store = tx.objectStore(META_STORE);
        store.put(sealedList);
        for (const sealed of sealedPictures) store.put(sealed);
      });
      return change.folders;
    });

  const lookUpFolder = (folders: readonly ImageFolder[], name: string): ImageFolder => {
    const folder = findImageFolder(folders, name);
    if (!folder) throw new Error(imageMessages.folderNotFound);
    return folder;
  };

  const store: ImageStore = {
    async list() {
      const records = (await requestResult(
        db.transaction([META_STORE], "readonly").objectStore(META_STORE).getAll(),
      )) as { id: string }[];
      const pictures = await Promise.all(
        records
          .filter((record) => !isReservedImageId(record.id))
          .map((record) => openMeta(key, record)),
      );
      return pictures.sort((a, b) => b.createdAt - a.createdAt);
    },

    async add(file, title, folder) {
      checkImageFile(file);
      return write(async () => {
        const folderName =
          folder === undefined ? undefined : lookUpFolder(await readFolders(), folder).name;
        const { width, height } = await sizeOf(file);
        const bytes = await file.arrayBuffer();
        const now = clock();
        const meta: ImageMeta = {
          id: idMaker(),
          title: clipImageTitle(title, DEFAULT_IMAGE_TITLE),
          type: file.type,
          size: bytes.byteLength,
          width,
          height,
          createdAt: now,
          updatedAt: now,
          ...(folderName !== undefined ? { folder: folderName } : {}),
        };
        const [sealedMeta, sealedBlob] = await Promise.all([
          sealMeta(key, meta),
          sealBlob(key, meta.id, bytes),
        ]);
        await commit([META_STORE, BLOB_STORE], (tx) => {
          tx.objectStore(META_STORE).put(sealedMeta);
          tx.objectStore(BLOB_STORE).put(sealedBlob);
        });
        return meta;
      });
    },

    rename: (id, title) =>
      changePicture(id, (meta) => {
        const clipped = clipImageTitle(title);
        return { ...meta, title: clipped === "" ? meta.title : clipped, updatedAt: clock() };
      }),

    trash: (id) => changePicture(id, (meta) => ({ ...meta, deletedAt: clock() })),

    restore: (id) => changePicture(id, (meta) => withoutField(meta, "deletedAt")),

    remove: (id) =>
      write(async () => {
        if (isReservedImageId(id) || (await readRecord(META_STORE, id)) === undefined) {
          throw new Error(imageMessages.notFound);
        }
        await commit([META_STORE, BLOB_STORE], (tx) => {
          tx.objectStore(META_STORE).delete(id);
          tx.objectStore(BLOB_STORE).delete(id);
        });
        try {
          const thumbsDb = await thumbDb();
          if (thumbsDb) {
            await writeTransaction(thumbsDb, [THUMB_STORE], (tx) =>
              tx.objectStore(THUMB_STORE).delete(id),
            );
          }
        } catch {
          // A thumbnail left behind is never shown again.
        }
      }),

    async getBlob(id) {
      const meta = await readPicture(id);
      const record = await readRecord(BLOB_STORE, id);
      if (record === undefined) throw new Error(imageMessages.notFound);
      return new Blob([await openImageRecord(key, BLOB_STORE, record)], { type: meta.type });
    },

    async getThumb(id) {
      await readPicture(id);
      const thumbsDb = await thumbDb();
      if (thumbsDb) {
        try {
          const cached = (await requestResult(
            thumbsDb.transaction([THUMB_STORE], "readonly").objectStore(THUMB_STORE).get(id),
          )) as Partial<ThumbRecord> | undefined;
          if (cached?.bytes instanceof ArrayBuffer && cached.bytes.byteLength > 0) {
            return new Blob([cached.bytes], { type: cached.type ?? "" });
          }
        } catch {
          // Made again below.
        }
      }
      const picture = await store.getBlob(id);
      const thumb = await thumbnailMaker(picture).catch(() => undefined);
      if (!thumb) return picture;
      if (thumbsDb) {
        try {
          const record: ThumbRecord = { id, bytes: await thumb.arrayBuffer(), type: thumb.type };
          await writeTransaction(thumbsDb, [THUMB_STORE], (tx) =>
            tx.objectStore(THUMB_STORE).put(record),
          );
        } catch {
          // The thumbnail is made again next time.
        }
      }
      return thumb;
    },

    async markUsed(id) {
      await changePicture(id, (meta) => ({ ...meta, lastUsedAt: clock() }));
    },

    moveImage: (id, folder) =>
      write(async () => {
        const folderName =
          folder === undefined ? undefined : lookUpFolder(await readFolders(), folder).name;
        const meta = await readPicture(id);
        const base = withoutField(meta, "folder");
        const next: ImageMeta =
          folderName === undefined
            ? { ...base, updatedAt: clock() }
            : { ...meta, folder: folderName, updatedAt: clock() };
        const sealed = await sealMeta(key, next);
        await commit([META_STORE], (tx) => tx.objectStore(META_STORE).put(sealed));
        return next;
      }),

    setPinned: (id, pinned) =>
      changePicture(id, (meta) =>
        pinned ? { ...meta, pinned: true } : withoutField(meta, "pinned"),
      ),

    listFolders: readFolders,

    createFolder: (name) =>
      changeFolders((folders) => {
        const stored = validNewFolderName(folders, name);
        if (folders.length >= MAX_IMAGE_FOLDERS) throw new Error(imageMessages.tooManyFolders);
        return { folders: [...folders, { name: stored }], pictures: [] };
      }),

    renameFolder: (from, to) =>
      changeFolders((folders, pictures) => {
        const folder = lookUpFolder(folders, from);
        const name = validNewFolderName(folders, to, folder);
        const now = clock();
        return {
          folders: folders.map((entry) => (entry === folder ? { ...entry, name } : entry)),
          pictures: pictures
            .filter((meta) => meta.folder === folder.name)
            .map((meta) => ({ ...meta, folder: name, updatedAt: now })),
        };
      }, true),

    reorderFolders: (moved, target) =>
      changeFolders((folders) => {
        const from = folders.indexOf(lookUpFolder(folders, moved));
        const to = folders.indexOf(lookUpFolder(folders, target));
        if (from === to) return undefined;
        const next = folders.slice();
        const [entry] = next.splice(from, 1);
        next.splice(to, 0, entry!);
        return { folders: next, pictures: [] };
      }),

    setFolderColor: (name, color) =>
      changeFolders((folders) => {
        if (!FOLDER_COLOR.test(color)) throw new Error(imageMessages.badColor);
        const folder = lookUpFolder(folders, name);
        return {
          folders: folders.map((entry) => (entry === folder ? { ...entry, color } : entry)),
          pictures: [],
        };
      }),

    deleteFolder: (name) =>
      changeFolders((folders, pictures) => {
        const folder = lookUpFolder(folders, name);
        const now = clock();
        return {
          folders: folders.filter((entry) => entry !== folder),
          pictures: pictures
            .filter((meta) => meta.folder === folder.name)
            .map((meta) => ({ ...withoutField(meta, "folder"), updatedAt: now })),
        };
      }, true),
  };

  return trackImageOps(store);
}

const opened = new Map<string, Promise<ImageStore>>();

/** One store per device key for the page's lifetime; a failed opening is tried again. */
export function imageStoreFor(deviceKey: string, deps?: ImageStoreDeps): Promise<ImageStore> {
  const hit = opened.get(deviceKey);
  if (hit) return hit;
  const pending = openImageStore(deviceKey, deps);
  opened.set(deviceKey, pending);
  pending.catch(() => {
    if (opened.get(deviceKey) === pending) opened.delete(deviceKey);
  });
  return pending;
}
