// Shared core of the account item store and the one-time-code store: a list
// under one field of the plaintext, every operation run through the key queue.
import { withKeyQueue, type Enqueue } from "../storage/keyQueue";
import { readStoreValue, writeStoreValue, type StoreFormat } from "./storeCodec";
import { notifyVaultChanged } from "./vaultChanged";

export interface ListFormat extends StoreFormat {
  field: string;
  readFailedMessage: string;
}

export interface ListRecord {
  id: string;
}

export interface ListCore<T> {
  enqueue: Enqueue;
  read(): Promise<T[]>;
  write(list: T[]): Promise<T[]>;
}

export function openListCore<T>(
  storage: Storage,
  format: ListFormat,
  keyText: string,
): ListCore<T> {
  const read = async (): Promise<T[]> => {
    try {
      const value = await readStoreValue(storage, format, keyText);
      if (value === undefined) return [];
      const list = (value as Record<string, unknown> | null)?.[format.field];
      if (!Array.isArray(list)) throw new Error(`Stored plaintext has no ${format.field} list`);
      return list as T[];
    } catch (cause) {
      throw new Error(format.readFailedMessage, { cause });
    }
  };
  const write = async (list: T[]): Promise<T[]> => {
    await writeStoreValue(storage, format, keyText, { [format.field]: list });
    notifyVaultChanged();
    return list;
  };
  return { enqueue: withKeyQueue(storage, format.storageKey), read, write };
}

/**
 * Whether a stored entry carries the id. The lists hold whatever was decrypted, so an entry may
 * be anything; one that is not a record matches no id and is kept as it is.
 */
export function hasId(entry: unknown, id: string): boolean {
  return typeof entry === "object" && entry !== null && (entry as ListRecord).id === id;
}

/** Whether a stored entry is a record (an object), whatever its fields. */
export function isStoredObject(entry: unknown): entry is Record<string, unknown> {
  return typeof entry === "object" && entry !== null;
}

/** Replaces the record with the same id in place, or appends it. */
export function replaceOrAppend<T extends ListRecord>(list: T[], record: T): T[] {
  const index = list.findIndex((entry) => hasId(entry, record.id));
  if (index < 0) return [...list, record];
  const next = list.slice();
  next[index] = record;
  return next;
}

export interface ListOperations<T> {
  list(): Promise<T[]>;
  remove(id: string): Promise<T[]>;
  update(change: (list: T[]) => T[]): Promise<T[]>;
  replaceAll(list: T[]): Promise<T[]>;
}

export function listOperations<T extends ListRecord>(core: ListCore<T>): ListOperations<T> {
  const { enqueue, read, write } = core;
  return {
    list: () => enqueue(read),
    remove: (id) => enqueue(async () => write((await read()).filter((entry) => !hasId(entry, id)))),
    update: (change) =>
      enqueue(async () => {
        const current = await read();
        const next = change(current);
        return next === current ? current : write(next);
      }),
    replaceAll: (list) => enqueue(() => write(list)),
  };
}
