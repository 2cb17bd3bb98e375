// Gate that a backup restore closes so that no store write lands between its
// safety copy and the reload that follows.
import { waitForStoreWrites } from "./keyQueue";

export const WRITES_CLOSED_MESSAGE = "正在从备份恢复，这次改动没有保存";

export class WritesClosedError extends Error {
  constructor() {
    super(WRITES_CLOSED_MESSAGE);
    this.name = "WritesClosedError";
  }
}

export type Flusher = () => unknown;

/** Settles once a tracked kind of operation (picture writes, say) has none in flight. */
export type OperationWaiter = () => Promise<unknown>;

const flushers = new Set<Flusher>();
const waiters = new Set<OperationWaiter>();
let closed = false;

/** Adds a function that `closeWrites` runs first; returns its removal. */
export function registerFlusher(flush: Flusher): () => void {
  const entry: Flusher = () => flush();
  flushers.add(entry);
  return () => {
    flushers.delete(entry);
  };
}

/** Adds a waiter that `closeWrites` and the vault flush wait for; returns its removal. */
export function registerOperationWaiter(wait: OperationWaiter): () => void {
  const entry: OperationWaiter = () => wait();
  waiters.add(entry);
  return () => {
    waiters.delete(entry);
  };
}

/** Waits for every registered waiter; a failing one does not stop the others. */
export async function waitForTrackedOperations(): Promise<void> {
  await Promise.allSettled([...waiters].map(async (wait) => wait()));
}

/**
 * Runs every registered flusher (one failing does not stop the others), waits
 * for queued store writes and tracked operations, then refuses every further write.
 */
export async function closeWrites(): Promise<void> {
  await Promise.allSettled([...flushers].map(async (flush) => flush()));
  await waitForStoreWrites();
  await waitForTrackedOperations();
  closed = true;
}

export function reopenWrites(): void {
  closed = false;
}

export function writesClosed(): boolean {
  return closed;
}

/** Writers call this right before they set their storage key. */
export function assertWritesOpen(): void {
  if (closed) throw new WritesClosedError();
}
