// Moving items to the trash with an undo offer, restoring them, and deleting them for good.
import { useCallback, useState } from "react";
import { isQuotaError, saveMessages } from "../vault/saveMessages";
import { purgeItem, restoreItem, trashItems } from "../vault/trash";
import type { VaultItem } from "../vault/types";
import { isTrashed } from "../vault/views";
import type { VaultStore } from "../vault/vaultStore";
import { hubMessages, hubToastMs, purgedCountText, restoredText } from "./messages";
import type { ToastTone } from "../vault/pipeline";
import { restoreBatch, type UndoOffer } from "./undo";

export interface DeleteRequest {
  item: VaultItem;
  permanent: true;
}

export interface TrashDependencies {
  store: VaultStore;
  notify: (message: string, tone?: ToastTone, ms?: number) => void;
  clearToast: () => void;
  undoOffer: UndoOffer | null;
  offerUndo: (ids: string[]) => void;
  dropUndoOffer: () => void;
  resetCursor: () => void;
}

export function useTrashActions(deps: TrashDependencies) {
  const { store, notify, clearToast, undoOffer, offerUndo, dropUndoOffer, resetCursor } = deps;
  const [deleteRequest, setDeleteRequest] = useState<DeleteRequest | null>(null);

  const trashWithUndo = useCallback(
    async (target: VaultItem | readonly VaultItem[]) => {
      const list: readonly VaultItem[] = Array.isArray(target) ? target : [target as VaultItem];
      const ids = list.map((item) => item.id);
      if (ids.length === 0) return;
      try {
        await store.commitVault((current) => ({
          ...current,
          items: trashItems(current.items, ids, Date.now()),
        }));
      } catch {
        notify(hubMessages.trashFailed, "error", hubToastMs.failure);
        return;
      }
      resetCursor();
      clearToast();
      offerUndo(ids);
    },
    [store, notify, clearToast, offerUndo, resetCursor],
  );

  /** Restores what of the batch is still in the trash when the task runs, and says how much. */
  const undoTrash = useCallback(async () => {
    const offer = undoOffer;
    if (!offer) return;
    dropUndoOffer();
    let count = 0;
    try {
      await store.commitVault((current) => {
        const restored = restoreBatch(current.items, offer.ids);
        count = restored.count;
        return { ...current, items: restored.items };
      });
    } catch {
      notify(hubMessages.restoreFailed, "error");
      return;
    }
    resetCursor();
    if (count > 0) notify(restoredText(count));
  }, [undoOffer, dropUndoOffer, store, notify, resetCursor]);

  const restoreFromTrash = useCallback(
    async (item: VaultItem) => {
      try {
        await store.commitVault((current) => ({
          ...current,
          items: restoreItem(current.items, item.id),
        }));
      } catch {
        notify(hubMessages.restoreFailed, "error", hubToastMs.failure);
        return;
      }
      resetCursor();
      notify(hubMessages.restoredOne);
    },
    [store, notify, resetCursor],
  );

  const requestPermanentDelete = useCallback((item: VaultItem) => {
    setDeleteRequest({ item, permanent: true });
  }, []);

  const closeDeleteRequest = useCallback(() => setDeleteRequest(null), []);

  /** Rejects when the purge was not saved; the dialog shows its own message then. */
  const confirmPermanentDelete = useCallback(async () => {
    const request = deleteRequest;
    if (!request) return;
    await store.commitVault((current) => ({
      ...current,
      items: purgeItem(current.items, request.item.id),
    }));
    setDeleteRequest(null);
    resetCursor();
    notify(hubMessages.purged);
  }, [deleteRequest, store, notify, resetCursor]);

  /** Both kinds, whatever kind is shown. */
  const emptyTrash = useCallback(async () => {
    const count = store.currentVault().items.filter(isTrashed).length;
    dropUndoOffer();
    try {
      await store.commitVault((current) => ({
        ...current,
        items: current.items.filter((item) => !isTrashed(item)),
      }));
    } catch (error) {
      notify(
        isQuotaError(error) ? saveMessages.storageFull : hubMessages.emptyTrashFailed,
        "error",
        hubToastMs.emptyTrash,
      );
      return;
    }
    notify(purgedCountText(count));
  }, [store, dropUndoOffer, notify]);

  return {
    deleteRequest,
    trashWithUndo,
    undoTrash,
    restoreFromTrash,
    requestPermanentDelete,
    closeDeleteRequest,
    confirmPermanentDelete,
    emptyTrash,
  };
}
