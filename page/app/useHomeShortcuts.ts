// The window's Escape and the shell's focus-search event. Both are installed once for the
// page's life and read the current state through a reference, so the gate they obey is
// always the one of the latest render.
import { useEffect, useRef } from "react";
import { desktopBridge } from "../bridge/desktop";
import { isComposingKey } from "../ui/keys";

export interface HomeShortcutState {
  homeShortcutsEnabled: boolean;
  newFolderOpen: boolean;
  /** A dialog keeps the shell inert. */
  dialogOpen: boolean;
  bulkMode: boolean;
  closeNewFolder: () => void;
  leaveBulkMode: () => void;
  /** Clears the query and closes the product and row menus. */
  clearSearch: () => void;
  /** Shows view `all` with an empty query. */
  showAll: () => void;
  searchBox: () => HTMLInputElement | null;
}

export function useHomeShortcuts(active: boolean, state: HomeShortcutState) {
  const latest = useRef(state);
  latest.current = state;

  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || isComposingKey(event) || event.defaultPrevented) return;
      const now = latest.current;
      if (now.newFolderOpen && !now.dialogOpen) {
        now.closeNewFolder();
        setTimeout(() => document.querySelector<HTMLElement>(".new-folder-button")?.focus(), 0);
        return;
      }
      if (!now.homeShortcutsEnabled) return;
      if (now.bulkMode) {
        now.leaveBulkMode();
        return;
      }
      now.clearSearch();
      const box = now.searchBox();
      if (box && document.activeElement === box) box.blur();
    };
    window.addEventListener("keydown", onKey);
    const unsubscribe = desktopBridge()?.onFocusSearch?.(() => {
      const now = latest.current;
      if (!now.homeShortcutsEnabled) return;
      now.showAll();
      setTimeout(() => latest.current.searchBox()?.focus(), 30);
    });
    return () => {
      window.removeEventListener("keydown", onKey);
      unsubscribe?.();
    };
  }, [active]);
}
