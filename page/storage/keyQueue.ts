// Per-(owner, key) task chains that make each read-modify-write of a store
// atomic with respect to the others on the same key. The owner is the storage
// (local storage, an IndexedDB factory) that the key lives in.

export type QueuedTask<T> = () => Promise<T>;
export type Enqueue = <T>(task: QueuedTask<T>) => Promise<T>;

const chains = new WeakMap<object, Map<string, Promise<void>>>();
const inFlight = new Set<Promise<unknown>>();

function ignore(): void {}

export function withKeyQueue(storage: object, storageKey: string): Enqueue {
  return <T>(task: QueuedTask<T>): Promise<T> => {
    let byKey = chains.get(storage);
    if (!byKey) {
      byKey = new Map();
      chains.set(storage, byKey);
    }
    const tail = byKey.get(storageKey) ?? Promise.resolve();
    const run = tail.then(task);
    // The chain only tracks settlement, so a failed task never stalls the next.
    byKey.set(storageKey, run.then(ignore, ignore));
    inFlight.add(run);
    const forget = () => {
      inFlight.delete(run);
    };
    run.then(forget, forget);
    return run;
  };
}

/** Settles once no queued task is left, including tasks queued while waiting. */
export async function waitForStoreWrites(): Promise<void> {
  while (inFlight.size > 0) {
    await Promise.allSettled([...inFlight]);
  }
}
