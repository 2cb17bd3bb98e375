// Closes the product, row, bulk-move and folder menus on a press elsewhere or on Escape.
import { useEffect } from "react";
import { isComposingKey } from "../ui/keys";

export interface ClickAwayTargets {
  active: boolean;
  closeProductMenu: () => void;
  closeRowMenus: () => void;
  closeAll: () => void;
}

export function useClickAway({
  active,
  closeProductMenu,
  closeRowMenus,
  closeAll,
}: ClickAwayTargets) {
  useEffect(() => {
    if (!active) return;
    const onPress = (event: PointerEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest(".folder-menu, .folder-more")) return;
      if (target?.closest(".product-filter")) {
        closeRowMenus();
        return;
      }
      if (target?.closest(".row-menu-wrap, .bulk-move")) {
        closeProductMenu();
        return;
      }
      closeAll();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !isComposingKey(event)) closeAll();
    };
    document.addEventListener("pointerdown", onPress, true);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("keydown", onKey);
    };
  }, [active, closeProductMenu, closeRowMenus, closeAll]);
}
