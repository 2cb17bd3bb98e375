// The snapshot a daily backup carries: the settings and the picture store,
// read a few records at a time so that a large library never blocks the page.
import { fromBase64 } from "../../crypto/base64";
import { encodeBinary } from "../snapshot/binary";
import { collectSettings } from "../snapshot/collectSettings";
import { collectImageRefs, imageFileName, type ImageRef } from "./dailyFile";
import type { BackupImageStore } from "./dailyStores";
import { inTransaction } from "../idb";
import { listDatabases, openPictureDatabase } from "../snapshot/pictureDatabases";
import { yieldToPage } from "./slicedText";
import {
  IMAGES_DB,
  isPictureRecordId,
  type DataSnapshot,
  type DatabaseRecords,
} from "../snapshot/snapshot";

export const RECORDS_PER_BATCH = 4;

/** Thrown when the attempt is asked to stop (a restore is about to begin). */
export class AttemptStopped extends Error {
  constructor() {
    super("daily backup stopped");
    this.name = "AttemptStopped";
  }
}

export interface DailySnapshotOptions {
  /** The shell's picture files; without it byte values are written inline. */
  images?: BackupImageStore;
  /** Checked at the start and after each batch; true ends the attempt. */
  shouldStop?: () => boolean;
  storage?: Storage;
}

export interface DailySnapshot {
  snapshot: DataSnapshot;
  /** Picture files the payload refers to, by name with their size. */
  imageFiles: Map<string, number>;
}

function isEncoded(value: object): value is { $b64: string } {
  const keys = Object.keys(value);
  return keys.length === 1 && keys[0] === "$b64";
}

class PictureFiles {
  readonly used = new Map<string, number>();
  constructor(
    private readonly store: BackupImageStore,
    private readonly listed: Map<string, number>,
  ) {}

  /** The encoded record with every byte value saved as a picture file and replaced by its ref. */
  async replaceBytes(value: unknown): Promise<unknown> {
    if (Array.isArray(value)) {
      const out: unknown[] = [];
      for (const member of value) out.push(await this.replaceBytes(member));
      return out;
    }
    if (typeof value !== "object" || value === null) return value;
    if (isEncoded(value)) return this.refFor(fromBase64(value.$b64));
    const out: Record<string, unknown> = {};
    for (const [key, member] of Object.entries(value)) out[key] = await this.replaceBytes(member);
    return out;
  }

  private async refFor(bytes: Uint8Array<ArrayBuffer>): Promise<ImageRef> {
    const name = await imageFileName(bytes);
    // Saved one after another, before the daily file that refers to them.
    if (this.listed.get(name) !== bytes.byteLength) {
      await this.store.save(name, bytes);
      this.listed.set(name, bytes.byteLength);
    }
    this.used.set(name, bytes.byteLength);
    return { $ref: name, size: bytes.byteLength };
  }
}

async function readKeys(db: IDBDatabase, stores: string[]): Promise<Map<string, IDBValidKey[]>> {
  const keys = new Map<string, IDBValidKey[]>();
  if (stores.length === 0) return keys;
  await inTransaction(db, stores, "readonly", (tx) => {
    for (const store of stores) {
      const request = tx.objectStore(store).getAllKeys();
      request.onsuccess = () => keys.set(store, request.result);
    }
  });
  return keys;
}

async function readBatch(db: IDBDatabase, store: string, keys: IDBValidKey[]): Promise<unknown[]> {
  const found: unknown[] = new Array(keys.length);
  await inTransaction(db, [store], "readonly", (tx) => {
    keys.forEach((key, index) => {
      const request = tx.objectStore(store).get(key);
      request.onsuccess = () => {
        found[index] = request.result;
      };
    });
  });
  // A record deleted since its key was read is left out.
  return found.filter((record) => record !== undefined);
}

function idOf(record: unknown): unknown {
  return typeof record === "object" && record !== null
    ? (record as Record<string, unknown>).id
    : undefined;
}

/** `meta` keeps its reserved records and the pictures that still have their bytes. */
function dropPicturesWithoutBytes(records: DatabaseRecords): void {
  if (!records.meta || !records.blobs) return;
  const withBytes = new Set(records.blobs.map(idOf));
  records.meta = records.meta.filter((record) => {
    const id = idOf(record);
    return !isPictureRecordId(id) || withBytes.has(id);
  });
}

async function readImagesDatabase(
  options: DailySnapshotOptions,
  pictures: PictureFiles | null,
): Promise<DatabaseRecords | null> {
  const stop = options.shouldStop ?? (() => false);
  const db = await openPictureDatabase(IMAGES_DB);
  if (!db) return null;
  try {
    const stores = Array.from(db.objectStoreNames);
    const keys = await readKeys(db, stores);
    const records: DatabaseRecords = {};
    for (const store of stores) {
      const list: unknown[] = [];
      const storeKeys = keys.get(store) ?? [];
      for (let start = 0; start < storeKeys.length; start += RECORDS_PER_BATCH) {
        const batch = await readBatch(db, store, storeKeys.slice(start, start + RECORDS_PER_BATCH));
        for (const record of batch) {
          const encoded = encodeBinary(record);
          list.push(pictures ? await pictures.replaceBytes(encoded) : encoded);
        }
        await yieldToPage();
        if (stop()) throw new AttemptStopped();
      }
      records[store] = list;
    }
    dropPicturesWithoutBytes(records);
    return records;
  } finally {
    db.close();
  }
}

/** Settings for the store's destination and the picture store without thumbnails. */
export async function takeDailySnapshot(
  options: DailySnapshotOptions = {},
): Promise<DailySnapshot> {
  const destination = options.images ? "daily-backup-file" : "page-storage";
  const snapshot: DataSnapshot = {
    localStorage: await collectSettings(destination, options.storage),
    indexedDB: {},
  };
  const imageFiles = new Map<string, number>();
  if (!(await listDatabases()).includes(IMAGES_DB)) return { snapshot, imageFiles };
  let pictures: PictureFiles | null = null;
  if (options.images) {
    const listed = new Map((await options.images.list()).map((f) => [f.name, f.size] as const));
    pictures = new PictureFiles(options.images, listed);
  }
  const records = await readImagesDatabase(options, pictures);
  if (records) snapshot.indexedDB[IMAGES_DB] = records;
  // Only refs that stayed in the payload count (a dropped meta record has none).
  if (pictures) {
    // Walking thousands of records is a task of its own, apart from the dropping before it.
    await yieldToPage();
    const kept = new Set(collectImageRefs(records).map((ref) => ref.$ref));
    for (const [name, size] of pictures.used) if (kept.has(name)) imageFiles.set(name, size);
  }
  return { snapshot, imageFiles };
}
