// Saving a new order of rows or folders, with the sort animation and the toast of the outcome.
import { useCallback, useRef } from "react";
import { arrayMove } from "../vault/ordering";
import type { ItemKind, VaultItem } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import { hubMessages, hubToastMs } from "./messages";
import type { ToastTone } from "../vault/pipeline";

export interface ReorderDependencies {
  store: VaultStore;
  kind: ItemKind;
  notify: (message: string, tone?: ToastTone, ms?: number) => void;
}

export function useReorderOps({ store, kind, notify }: ReorderDependencies) {
  const sortAnimationRef = useRef<((scope: "card" | "folder") => void) | null>(null);

  const saveItemOrder = useCallback(
    (reorder: (items: VaultItem[]) => VaultItem[]) => {
      sortAnimationRef.current?.("card");
      store
        .commitVaultLater((current) => ({ ...current, items: reorder(current.items) }))
        .then(
          () => notify(hubMessages.orderSaved, undefined, hubToastMs.order),
          () => notify(hubMessages.orderFailed, "error", hubToastMs.failure),
        );
    },
    [store, notify],
  );

  const saveFolderOrder = useCallback(
    (reorder: (names: string[]) => string[]) => {
      sortAnimationRef.current?.("folder");
      const folderKind = kind;
      store
        .commitVaultLater((current) => ({
          ...current,
          folders: { ...current.folders, [folderKind]: reorder(current.folders[folderKind]) },
        }))
        .then(
          () => notify(hubMessages.folderOrderSaved, undefined, hubToastMs.order),
          () => notify(hubMessages.folderOrderFailed, "error", hubToastMs.failure),
        );
    },
    [kind, store, notify],
  );

  const dropFolder = useCallback(
    (source: string, target: string) =>
      saveFolderOrder((names) => arrayMove(names, source, target)),
    [saveFolderOrder],
  );

  return { sortAnimationRef, saveItemOrder, saveFolderOrder, dropFolder };
}
