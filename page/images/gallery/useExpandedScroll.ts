// Brings an expanded picture and its detail card into view, and keeps them there while the
// card settles (its picture loads, a form opens), until the user scrolls the view themself.
import { useEffect, type RefObject } from "react";

const FIRST_DELAY_MS = 280;
const SETTLE_MS = 2000;
const RESIZE_DELAY_MS = 120;
const MARGIN_PX = 6;
/** Keys that scroll the view they are pressed in. */
const SCROLL_KEYS = new Set(["ArrowUp", "ArrowDown", "PageUp", "PageDown", "Home", "End", " "]);

function scrollerOf(node: Element): HTMLElement | null {
  for (let parent = node.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if (
      (overflow === "auto" || overflow === "scroll") &&
      parent.scrollHeight > parent.clientHeight
    ) {
      return parent;
    }
  }
  return null;
}

/** The scroll shift that shows top…bottom within the view; the top wins when both do not fit. */
export function scrollShift(top: number, bottom: number, viewTop: number, viewBottom: number) {
  const wantTop = top - MARGIN_PX;
  const wantBottom = bottom + MARGIN_PX;
  let shift = 0;
  if (wantBottom > viewBottom) shift = wantBottom - viewBottom;
  if (wantTop - shift < viewTop) shift = wantTop - viewTop;
  return Math.abs(shift) <= 1 ? 0 : shift;
}

export function useExpandedScroll(
  id: string,
  tiles: RefObject<Map<string, HTMLElement>>,
  card: RefObject<HTMLElement | null>,
): void {
  useEffect(() => {
    if (id === "") return;
    const adjust = () => {
      const tile = tiles.current.get(id);
      const detail = card.current;
      if (!tile || !detail) return;
      const scroller = scrollerOf(tile);
      if (!scroller) return;
      const view = scroller.getBoundingClientRect();
      const shift = scrollShift(
        tile.getBoundingClientRect().top,
        detail.getBoundingClientRect().bottom,
        view.top,
        view.bottom,
      );
      if (shift !== 0) scroller.scrollTop += shift;
    };
    let resizeTimer: ReturnType<typeof setTimeout> | undefined;
    const first = setTimeout(adjust, FIRST_DELAY_MS);
    const started = Date.now();
    const observer =
      typeof ResizeObserver === "function"
        ? new ResizeObserver(() => {
            if (Date.now() - started > SETTLE_MS) return;
            clearTimeout(resizeTimer);
            resizeTimer = setTimeout(adjust, RESIZE_DELAY_MS);
          })
        : undefined;
    if (card.current) observer?.observe(card.current);
    const stopKeeping = () => {
      clearTimeout(first);
      clearTimeout(resizeTimer);
      clearTimeout(stop);
      observer?.disconnect();
      window.removeEventListener("wheel", stopKeeping, true);
      window.removeEventListener("touchmove", stopKeeping, true);
      window.removeEventListener("keydown", onKey, true);
    };
    const stop = setTimeout(stopKeeping, SETTLE_MS);
    // A scroll of the user's own wins: the card is not pulled back into view after it.
    const onKey = (event: KeyboardEvent) => {
      if (SCROLL_KEYS.has(event.key)) stopKeeping();
    };
    window.addEventListener("wheel", stopKeeping, { capture: true, passive: true });
    window.addEventListener("touchmove", stopKeeping, { capture: true, passive: true });
    window.addEventListener("keydown", onKey, true);
    return stopKeeping;
  }, [id, tiles, card]);
}
