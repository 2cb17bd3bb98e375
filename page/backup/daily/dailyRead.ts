// Reading a daily backup back: its payload with every picture file resolved
// and checked against its name and size.
import { toBase64 } from "../../crypto/base64";
import {
  AUTO_BACKUP_FORMAT,
  DAILY_BACKUP_VERSIONS,
  imageFileName,
  isImageFileName,
  isImageRef,
} from "./dailyFile";
import type { BackupFileInfo, BackupStore } from "./dailyStores";
import { BackupError } from "../errors";
import { parseBackupPayload } from "./payload";
import { yieldToPage } from "./slicedText";
import { checkSnapshot, type DataSnapshot } from "../snapshot/snapshot";

export const DAILY_IMAGE_BROKEN = "这份备份里有图片文件找不到或已损坏，现有内容没有改动";

const PICTURES_PER_YIELD = 4;

/** `value` with each `ImageRef` replaced by the checked bytes of its file (as {$b64}). */
export async function resolveImageRefs(value: unknown, store: BackupStore): Promise<unknown> {
  let read = 0;
  const resolve = async (member: unknown): Promise<unknown> => {
    if (isImageRef(member)) {
      const images = store.images;
      if (!images || !isImageFileName(member.$ref)) throw new BackupError(DAILY_IMAGE_BROKEN);
      let bytes: Uint8Array<ArrayBuffer>;
      try {
        bytes = new Uint8Array(await images.read(member.$ref));
      } catch {
        throw new BackupError(DAILY_IMAGE_BROKEN);
      }
      if (bytes.byteLength !== member.size || (await imageFileName(bytes)) !== member.$ref) {
        throw new BackupError(DAILY_IMAGE_BROKEN);
      }
      read += 1;
      if (read % PICTURES_PER_YIELD === 0) await yieldToPage();
      return { $b64: toBase64(bytes) };
    }
    if (Array.isArray(member)) {
      const out: unknown[] = [];
      for (const item of member) out.push(await resolve(item));
      return out;
    }
    if (typeof member !== "object" || member === null) return member;
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(member)) out[key] = await resolve(item);
    return out;
  };
  return resolve(value);
}

export async function readDailyBackup(store: BackupStore, name: string): Promise<DataSnapshot> {
  const text = await store.read(name);
  const snapshot = parseBackupPayload(text, AUTO_BACKUP_FORMAT, DAILY_BACKUP_VERSIONS);
  const indexedDB = await resolveImageRefs(snapshot.indexedDB, store);
  return checkSnapshot({ localStorage: snapshot.localStorage, indexedDB });
}

/** The listed size and the picture bytes the file counts; the listed size alone when unreadable. */
export async function dailyBackupSize(store: BackupStore, entry: BackupFileInfo): Promise<number> {
  try {
    const file: unknown = JSON.parse(await store.read(entry.name));
    const imageBytes = (file as Record<string, unknown> | null)?.imageBytes;
    return typeof imageBytes === "number" ? entry.size + imageBytes : entry.size;
  } catch {
    return entry.size;
  }
}
