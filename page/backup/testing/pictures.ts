// Picture databases for tests, written and read with plain IndexedDB calls.
import { inTransaction, openDatabase, readExistingDatabase } from "../idb";
import { IMAGES_DB, THUMBS_DB } from "../snapshot/snapshot";

export interface PictureRecords {
  meta?: unknown[];
  blobs?: unknown[];
  thumbs?: unknown[];
}

async function seed(name: string, stores: Record<string, unknown[]>): Promise<void> {
  const db = await openDatabase(name, 1, (created) => {
    for (const store of Object.keys(stores)) {
      if (!created.objectStoreNames.contains(store)) {
        created.createObjectStore(store, { keyPath: "id" });
      }
    }
  });
  try {
    await inTransaction(db, Object.keys(stores), "readwrite", (tx) => {
      for (const [store, records] of Object.entries(stores)) {
        for (const record of records) tx.objectStore(store).put(record);
      }
    });
  } finally {
    db.close();
  }
}

/** Creates both databases with the standard stores and the given records. */
export async function seedPictures(records: PictureRecords): Promise<void> {
  await seed(IMAGES_DB, { meta: records.meta ?? [], blobs: records.blobs ?? [] });
  await seed(THUMBS_DB, { thumbs: records.thumbs ?? [] });
}

/** Every store of a database with its raw records, or null when it does not exist. */
export const readDatabase = readExistingDatabase;

export function bytes(...values: number[]): ArrayBuffer {
  return new Uint8Array(values).buffer;
}
