// Page-wide count of running picture writes, so the flush and the restores wait for them.
import { registerOperationWaiter } from "../../storage/writeGate";

const running = new Set<Promise<unknown>>();

function ignore(): void {}

export function trackImageOperation<T>(operation: Promise<T>): Promise<T> {
  const settled = operation.then(ignore, ignore);
  running.add(settled);
  void settled.then(() => running.delete(settled));
  return operation;
}

/** Resolves once no tracked write runs, including writes that start while it waits. */
export async function waitForImageOps(): Promise<void> {
  while (running.size > 0) await Promise.all([...running]);
}

registerOperationWaiter(waitForImageOps);

export const TRACKED_IMAGE_OPERATIONS = [
  "add",
  "rename",
  "remove",
  "trash",
  "restore",
  "markUsed",
  "moveImage",
  "setPinned",
  "createFolder",
  "renameFolder",
  "reorderFolders",
  "setFolderColor",
  "deleteFolder",
] as const;

type Tracked = (typeof TRACKED_IMAGE_OPERATIONS)[number];

/** The same store with every write counted while it runs. */
export function trackImageOps<S extends Record<Tracked, (...args: never[]) => Promise<unknown>>>(
  store: S,
): S {
  const wrapped = { ...store };
  for (const name of TRACKED_IMAGE_OPERATIONS) {
    const operation = store[name] as (...args: unknown[]) => Promise<unknown>;
    (wrapped as Record<string, unknown>)[name] = (...args: unknown[]) =>
      trackImageOperation(operation(...args));
  }
  return wrapped;
}
