// The automatic trash purge: after the load, and again whenever the item list or the
// retention setting changes, so items that expire while the app runs go at the next change.
import { useEffect } from "react";
import type { VaultItem } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";

export function useTrashPurge(
  store: VaultStore,
  loaded: boolean,
  items: readonly VaultItem[],
  retentionDays: number,
): void {
  useEffect(() => {
    if (!loaded) return;
    void store.purgeExpiredTrash(retentionDays);
  }, [store, loaded, items, retentionDays]);
}
