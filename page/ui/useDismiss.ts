// A menu or popover that closes on a press outside its element or on Escape.
import { useEffect, useRef, type RefObject } from "react";
import { popupAnchorOf } from "./components/AnchoredPopup";

/** Whether the press lands in `box`, or in a popup drawn over the page from inside it. */
function pressedWithin(box: Element, target: EventTarget | null): boolean {
  if (target instanceof Node && box.contains(target)) return true;
  const anchor = popupAnchorOf(target);
  return anchor !== null && box.contains(anchor);
}

/**
 * While `open`, a press outside the returned ref's element (and the popups drawn from it) or
 * Escape calls `close`.
 */
export function useDismiss<T extends Element>(
  open: boolean,
  close: () => void,
): RefObject<T | null> {
  const ref = useRef<T>(null);
  useEffect(() => {
    if (!open) return;
    // Capture: a press that a control inside the page stops still closes the menu.
    const onPointer = (event: PointerEvent) => {
      if (!ref.current || !pressedWithin(ref.current, event.target)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("pointerdown", onPointer, true);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer, true);
      document.removeEventListener("keydown", onKey);
    };
  }, [open, close]);
  return ref;
}
