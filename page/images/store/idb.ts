// Promise forms of the few IndexedDB steps the picture store uses.
import { imageMessages } from "./messages";

/** A transaction the engine ended without saying why (WebKit does so when the disk is full). */
export class BareAbortError extends Error {
  constructor() {
    super(imageMessages.interrupted);
    this.name = "BareAbortError";
  }
}

export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(imageMessages.interrupted));
  });
}

/** Opens a database at version 1, creating the named stores (key path `id`) when missing. */
export function openDatabase(
  factory: IDBFactory,
  name: string,
  stores: readonly string[],
): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(name, 1);
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const store of stores) {
        if (!db.objectStoreNames.contains(store)) db.createObjectStore(store, { keyPath: "id" });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("database did not open"));
  });
}

/** Settles with the transaction: its own error, or the interrupted message for a bare abort. */
export function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error ?? new BareAbortError());
  });
}

/** Runs `fill` synchronously inside one read-write transaction and waits for its commit. */
export function writeTransaction(
  db: IDBDatabase,
  stores: string[],
  fill: (tx: IDBTransaction) => void,
): Promise<void> {
  const tx = db.transaction(stores, "readwrite");
  const done = transactionDone(tx);
  try {
    fill(tx);
  } catch (error) {
    tx.abort();
    return done.then(
      () => Promise.reject(error),
      () => Promise.reject(error),
    );
  }
  return done;
}
