// A day's backup put back over lost data adds back and takes nothing away from the pictures:
// the snapshot to restore gets every stored picture the day lacks, and the stored thumbnails of
// the pictures it ends with. Restores from the settings replace as they always did.
import { deviceKeyOfRecord } from "../../crypto/deviceKey";
import { addBackStoredPictures } from "../../images";
import { KEY_DEVICE_KEY } from "../../storage/storageKeys";
import { DamagedDatabaseError } from "../errors";
import { encodeBinary } from "../snapshot/binary";
import { readPictureDatabase, readPictureRecords } from "../snapshot/pictureDatabases";
import {
  IMAGES_DB,
  THUMBS_DB,
  isPictureRecordId,
  type DataSnapshot,
  type DatabaseRecords,
} from "../snapshot/snapshot";

export interface PicturesKept {
  snapshot: DataSnapshot;
  /** Stored pictures the day lacks that stay. */
  kept: number;
  /** Stored pictures the day lacks that its device key does not open, so cannot stay. */
  unreadable: number;
}

/** What the database holds; nothing when its file is damaged, as then nothing in it opens. */
async function unlessDamaged<T>(read: Promise<T | null>): Promise<T | null> {
  try {
    return await read;
  } catch (error) {
    if (error instanceof DamagedDatabaseError) return null;
    throw error;
  }
}

function idOf(record: unknown): unknown {
  return typeof record === "object" && record !== null
    ? (record as { id?: unknown }).id
    : undefined;
}

/** The stored thumbnails of `pictures`; thumbnails are never part of a day's backup. */
async function storedThumbs(pictures: Set<unknown>): Promise<DatabaseRecords | null> {
  const stored = await unlessDamaged(readPictureDatabase(THUMBS_DB));
  if (!stored) return null;
  return Object.fromEntries(
    Object.entries(stored).map(([store, list]) => [
      store,
      list.filter((record) => pictures.has(idOf(record))),
    ]),
  );
}

async function deviceKeyOf(snapshot: DataSnapshot): Promise<string | undefined> {
  const stored = snapshot.localStorage[KEY_DEVICE_KEY];
  if (stored === undefined) return undefined;
  return deviceKeyOfRecord(stored).catch(() => undefined);
}

/**
 * The day's snapshot with the stored pictures it lacks. Read before the restore closes writes:
 * on the lost-data screen no picture store is open to write meanwhile.
 */
export async function keepStoredPictures(day: DataSnapshot): Promise<PicturesKept> {
  const dayImages = day.indexedDB[IMAGES_DB];
  const stored = await unlessDamaged(readPictureRecords(IMAGES_DB));
  const added = await addBackStoredPictures(
    await deviceKeyOf(day),
    { meta: dayImages?.meta ?? [], blobs: [] },
    { meta: stored?.meta ?? [], blobs: stored?.blobs ?? [] },
  );
  const indexedDB: DataSnapshot["indexedDB"] = { ...day.indexedDB };
  if (added.changed) {
    indexedDB[IMAGES_DB] = {
      ...dayImages,
      meta: added.meta,
      blobs: [...(dayImages?.blobs ?? []), ...added.blobs.map(encodeBinary)],
    };
  }
  if (!indexedDB[THUMBS_DB]) {
    const pictures = new Set(
      (indexedDB[IMAGES_DB]?.meta ?? []).map(idOf).filter(isPictureRecordId),
    );
    const thumbs = await storedThumbs(pictures);
    if (thumbs) indexedDB[THUMBS_DB] = thumbs;
  }
  return {
    snapshot: { ...day, indexedDB },
    kept: added.kept,
    unreadable: added.unreadable,
  };
}
