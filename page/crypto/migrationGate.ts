// While the account stores are re-encrypted, store writes under any other key
// text are refused: every such writer holds the key being replaced, so letting
// it wait would only land its write under a stale key.
import { waitForStoreWrites } from "../storage/keyQueue";

export const MIGRATION_RUNNING_MESSAGE = "账号数据正在重新加密，这次改动没有保存";

export class MigrationRunningError extends Error {
  constructor() {
    super(MIGRATION_RUNNING_MESSAGE);
    this.name = "MigrationRunningError";
  }
}

/** Storage object -> the key text the running migration writes under. */
const running = new WeakMap<Storage, string>();

/** Store writers call this right before they set their storage key. */
export function assertMigrationAllows(storage: Storage, keyText: string): void {
  const target = running.get(storage);
  if (target !== undefined && target !== keyText) throw new MigrationRunningError();
}

/**
 * Runs a migration once every queued store write has settled, with other
 * writers shut out until it ends. A second migration at the same time fails.
 */
export async function runMigration<T>(
  storage: Storage,
  targetKeyText: string,
  task: () => Promise<T>,
): Promise<T> {
  if (running.has(storage)) throw new MigrationRunningError();
  await waitForStoreWrites();
  if (running.has(storage)) throw new MigrationRunningError();
  running.set(storage, targetKeyText);
  try {
    return await task();
  } finally {
    running.delete(storage);
  }
}
