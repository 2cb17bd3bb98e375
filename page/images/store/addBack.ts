// Putting a backup's picture records back without losing the pictures stored now: every stored
// picture the backup lacks stays, with its name and folder, as long as it opens under the device
// key. The records are the sealed ones the picture database holds; nothing goes through a store.
import { fromBase64 } from "../../crypto/base64";
import {
  BLOB_STORE,
  FOLDERS_ID,
  MAX_IMAGE_FOLDERS,
  SETTINGS_ID,
  isReservedImageId,
  type ImageFolder,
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

/** The sealed records of `quillet-images`: `meta` and `blobs`, raw as the database holds them. */
export interface SealedPictureRecords {
  meta: readonly unknown[];
  blobs: readonly unknown[];
}

export interface PicturesAddedBack {
  /** The backup's `meta` records with the kept pictures and the joined folder list. */
  meta: unknown[];
  /** Whether `meta` differs from the backup's: a picture kept or a folder added. */
  changed: boolean;
  /** The kept pictures' `blobs` records, to go beside the backup's own. */
  blobs: unknown[];
  /** Stored pictures the backup lacks that stay. */
  kept: number;
  /** Stored pictures the backup lacks that do not open under the device key, so cannot stay. */
  unreadable: number;
}

function idOf(record: unknown): string | undefined {
  if (typeof record !== "object" || record === null) return undefined;
  const id = (record as { id?: unknown }).id;
  return typeof id === "string" ? id : undefined;
}

function saltOf(meta: readonly unknown[]): string | undefined {
  const record = meta.find((entry) => idOf(entry) === SETTINGS_ID) as { salt?: unknown };
  return typeof record?.salt === "string" ? record.salt : undefined;
}

const isPicture = (record: unknown) => {
  const id = idOf(record);
  return id !== undefined && !isReservedImageId(id);
};

/** The backup's folders, then the stored ones it lacks (by name in any case), within the limit. */
export function joinFolders(
  backup: readonly ImageFolder[],
  stored: readonly ImageFolder[],
): ImageFolder[] {
  const names = new Set(backup.map((folder) => folder.name.toLowerCase()));
  const joined = [...backup];
  for (const folder of stored) {
    if (joined.length >= MAX_IMAGE_FOLDERS) break;
    if (names.has(folder.name.toLowerCase())) continue;
    names.add(folder.name.toLowerCase());
    joined.push(folder);
  }
  return joined;
}

async function openedFolders(key: CryptoKey, record: unknown): Promise<ImageFolder[] | null> {
  if (record === undefined) return [];
  try {
    return await openFolders(key, record);
  } catch {
    return null;
  }
}

/**
 * The backup's picture records joined with the stored pictures and folders it lacks. A stored
 * picture stays only when both its records open, since one record that does not open would keep
 * the whole library from listing; pictures in both keep the backup's records. The salt record
 * is the backup's, so kept pictures stored under another salt are sealed again under it.
 * Without a device key nothing opens.
 */
export async function addBackStoredPictures(
  deviceKey: string | undefined,
  backup: SealedPictureRecords,
  stored: SealedPictureRecords,
): Promise<PicturesAddedBack> {
  const meta = [...backup.meta];
  const storedPictures = stored.meta.filter(isPicture);
  const inBackup = new Set(backup.meta.filter(isPicture).map(idOf));
  const lacking = storedPictures.filter((record) => !inBackup.has(idOf(record)));
  const storedSalt = saltOf(stored.meta);
  if (storedSalt === undefined || deviceKey === undefined) {
    return { meta, changed: false, blobs: [], kept: 0, unreadable: lacking.length };
  }
  const backupSalt = saltOf(backup.meta);
  const storedKey = await deriveImageKey(deviceKey, fromBase64(storedSalt));
  const backupKey =
    backupSalt === undefined || backupSalt === storedSalt
      ? storedKey
      : await deriveImageKey(deviceKey, fromBase64(backupSalt));

  const blobsById = new Map(stored.blobs.map((record) => [idOf(record), record]));
  const blobs: unknown[] = [];
  let unreadable = 0;
  for (const record of lacking) {
    const id = idOf(record) as string;
    const blob = blobsById.get(id);
    try {
      if (blob === undefined) throw new Error("no picture bytes");
      const picture = await openMeta(storedKey, record);
      const bytes = await openImageRecord(storedKey, BLOB_STORE, blob);
      if (backupKey === storedKey) {
        meta.push(record);
        blobs.push(blob);
      } else {
        meta.push(await sealMeta(backupKey, { ...picture, id }));
        blobs.push(await sealBlob(backupKey, id, bytes));
      }
    } catch {
      unreadable += 1;
    }
  }

  const backupFoldersAt = meta.findIndex((record) => idOf(record) === FOLDERS_ID);
  const backupFolders = await openedFolders(
    backupKey,
    backupFoldersAt < 0 ? undefined : meta[backupFoldersAt],
  );
  const storedFolders = await openedFolders(
    storedKey,
    stored.meta.find((record) => idOf(record) === FOLDERS_ID),
  );
  let foldersAdded = false;
  if (backupFolders && storedFolders) {
    const joined = joinFolders(backupFolders, storedFolders);
    foldersAdded = joined.length > backupFolders.length;
    if (foldersAdded) {
      const sealed = await sealFolders(backupKey, FOLDERS_ID, joined);
      if (backupFoldersAt < 0) meta.push(sealed);
      else meta[backupFoldersAt] = sealed;
    }
  }
  const kept = lacking.length - unreadable;
  const changed = kept > 0 || foldersAdded;
  // What was kept is sealed under the stored salt when the backup brings none.
  if (changed && backupSalt === undefined) {
    meta.unshift(stored.meta.find((record) => idOf(record) === SETTINGS_ID));
  }
  return { meta, changed, blobs, kept, unreadable };
}
