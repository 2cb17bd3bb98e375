// Syncing a fetched or chosen library text into the vault, as one committed change.
import type { VaultStore } from "../vault/vaultStore";
import { mergeLibrary, type SyncSummary } from "./merge";
import { SYNC_FAILED } from "./messages";
import { parseLibrary } from "./parse";
import { writeSyncSummary } from "./summary";

export type LibraryVault = Pick<VaultStore, "commitVault">;

function randomId(): string {
  return crypto.randomUUID();
}

/** Parses, merges inside the vault queue, stores the summary. A failed save passes its error on. */
export async function applyLibrary(
  store: LibraryVault,
  text: string,
  now: () => number = Date.now,
): Promise<SyncSummary> {
  const { items, skipped } = parseLibrary(text);
  let summary: SyncSummary | undefined;
  await store.commitVault((current) => {
    const merged = mergeLibrary(current.items, items, skipped, {
      now: now(),
      seen: current.sharedSeen ?? [],
      createId: randomId,
    });
    summary = merged.summary;
    return { ...current, items: merged.items, sharedSeen: merged.seen };
  });
  if (!summary) throw new Error(SYNC_FAILED);
  writeSyncSummary(summary);
  return summary;
}
