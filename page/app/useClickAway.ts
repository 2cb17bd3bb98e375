// Closes the product, row, bulk-move and folder menus on a press elsewhere or on Escape.
import { useEffect } from "react";
import { popupAnchorOf } from "../ui/components/AnchoredPopup";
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
      // A press in a menu drawn over the page counts where the menu is rendered.
      const target =
        popupAnchorOf(event.target) ?? (event.target instanceof Element ? event.target : null);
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
