// The pictures alone, put back from a daily backup when the page's own picture database no
// longer opens because its file is damaged. Phrases, accounts and settings stay as they are, and
// only a database that holds nothing that opens is replaced.
import { metaRecordsOpenWith } from "../../images";
import { BackupError, DamagedDatabaseError } from "../errors";
import { explainedCause } from "../idb";
import {
  openPictureDatabase,
  pictureDatabaseExists,
  replacePictureDatabase,
} from "../snapshot/pictureDatabases";
import {
  IMAGES_DB,
  snapshotImageCount,
  THUMBS_DB,
  type DatabaseRecords,
} from "../snapshot/snapshot";
import { dailyBackupLabel } from "./dailyLabels";
import { readDailyBackup } from "./dailyRead";
import type { BackupStore } from "./dailyStores";

export const PICTURES_OPEN_AGAIN = "本机的图片数据现在能打开了，不需要恢复。";

/** The pictures of one day's backup that open with this install's device key. */
export interface DailyPictures {
  label: string;
  count: number;
  records: DatabaseRecords;
}

/**
 * Whether the picture database is there with a damaged file (no picture in it opens); false
 * when it opens or is absent. Any other failure to open it is passed on.
 */
export async function picturesDamaged(): Promise<boolean> {
  try {
    (await openPictureDatabase(IMAGES_DB))?.close();
    return false;
  } catch (error) {
    if (error instanceof DamagedDatabaseError) return true;
    throw error;
  }
}

/**
 * The newest daily backup with pictures that open with `deviceKey` (an older install's pictures
 * would be as unreadable as the damaged ones); null when none has any. A day that does not read
 * is passed over.
 */
export async function newestDailyPictures(
  store: BackupStore,
  deviceKey: string,
): Promise<DailyPictures | null> {
  for (const entry of await store.list()) {
    let snapshot;
    try {
      snapshot = await readDailyBackup(store, entry.name);
    } catch {
      continue;
    }
    const records = snapshot.indexedDB[IMAGES_DB];
    const count = snapshotImageCount(snapshot);
    if (!records || count === 0) continue;
    if (!(await metaRecordsOpenWith(records.meta ?? [], deviceKey))) continue;
    return { label: dailyBackupLabel(entry.name), count, records };
  }
  return null;
}

function putBackFailedText(cause: string): string {
  return "没能恢复图片" + (cause === "" ? "" : "（" + cause + "）") + "，请再试一次。";
}

/**
 * Replaces the damaged picture database by the backup's pictures, and the thumbnails by none
 * (they are made again). Refused when the database opens again meanwhile: its pictures are
 * then the newest there are; and when it does not open for another reason (a full disk), which
 * the words then name.
 */
export async function putBackDailyPictures(pictures: DailyPictures): Promise<void> {
  try {
    if (!(await picturesDamaged())) throw new BackupError(PICTURES_OPEN_AGAIN);
    await replacePictureDatabase(IMAGES_DB, pictures.records);
    if (await pictureDatabaseExists(THUMBS_DB)) await replacePictureDatabase(THUMBS_DB, {});
  } catch (failure) {
    if (failure instanceof BackupError) throw failure;
    throw new BackupError(putBackFailedText(await explainedCause(failure)));
  }
}
