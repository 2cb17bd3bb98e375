// Bulk mode of the item list: the chosen rows (only visible ones count) and the bulk actions.
import { useCallback, useState, type Dispatch, type SetStateAction } from "react";
import { moveItems } from "../vault/trash";
import type { VaultItem } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import { bulkMovedText, hubMessages } from "./messages";
import type { ToastTone } from "../vault/pipeline";

export interface BulkSelectionOptions {
  visible: VaultItem[];
  store: VaultStore;
  notify: (message: string, tone?: ToastTone, ms?: number) => void;
  trashWithUndo: (items: VaultItem[]) => Promise<unknown>;
  setRowMenuId: Dispatch<SetStateAction<string>>;
}

export function useBulkSelection(options: BulkSelectionOptions) {
  const { visible, store, notify, trashWithUndo, setRowMenuId } = options;
  const [bulkMode, setBulkMode] = useState(false);
  const [bulkSelection, setBulkSelection] = useState<string[]>([]);
  const [bulkMoveMenu, setBulkMoveMenu] = useState(false);
  const bulkVisibleSelection = bulkSelection.filter((id) => visible.some((item) => item.id === id));

  const leaveBulkMode = useCallback(() => {
    setBulkMode(false);
    setBulkSelection([]);
    setBulkMoveMenu(false);
  }, []);

  const toggleBulkMode = useCallback(() => {
    if (bulkMode) {
      leaveBulkMode();
      return;
    }
    setBulkMode(true);
    setRowMenuId("");
  }, [bulkMode, leaveBulkMode, setRowMenuId]);

  const toggleBulkItem = useCallback((id: string) => {
    setBulkSelection((current) =>
      current.includes(id) ? current.filter((entry) => entry !== id) : [...current, id],
    );
  }, []);

  const toggleBulkAll = useCallback(() => {
    const all = visible.map((item) => item.id);
    setBulkSelection(bulkVisibleSelection.length === all.length ? [] : all);
  }, [visible, bulkVisibleSelection.length]);

  const bulkMove = useCallback(
    async (folder: string) => {
      setBulkMoveMenu(false);
      const ids = bulkVisibleSelection;
      if (ids.length > 0) {
        try {
          await store.commitVault((current) => ({
            ...current,
            items: moveItems(current.items, ids, folder, Date.now()),
          }));
          notify(bulkMovedText(ids.length, folder));
        } catch {
          notify(hubMessages.moveFailed, "error");
        }
      }
      leaveBulkMode();
    },
    [bulkVisibleSelection, store, notify, leaveBulkMode],
  );

  const bulkTrash = useCallback(() => {
    const chosen = visible.filter((item) => bulkVisibleSelection.includes(item.id));
    leaveBulkMode();
    void trashWithUndo(chosen);
  }, [visible, bulkVisibleSelection, leaveBulkMode, trashWithUndo]);

  return {
    bulkMode,
    bulkSelection: bulkVisibleSelection,
    bulkMoveMenu,
    setBulkMoveMenu,
    leaveBulkMode,
    toggleBulkMode,
    toggleBulkItem,
    toggleBulkAll,
    bulkMove,
    bulkTrash,
  };
}
