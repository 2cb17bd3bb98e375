// Brings an expanded picture and its detail card into view, and keeps them there while the
// card settles (its picture loads, a form opens), until the user scrolls the view themself.
import { type RefObject } from "react";
import { useKeepInView, type KeepInViewTiming } from "../../ui/useKeepInView";

const TIMING: KeepInViewTiming = {
  firstDelayMs: 280,
  settleMs: 2000,
  resizeDelayMs: 120,
  marginPx: 6,
  ignoredShiftPx: 1,
};

export function useExpandedScroll(
  id: string,
  tiles: RefObject<Map<string, HTMLElement>>,
  card: RefObject<HTMLElement | null>,
): void {
  useKeepInView(
    id,
    (key) => {
      const tile = tiles.current.get(key);
      const detail = card.current;
      if (!tile || !detail) return null;
      return {
        element: tile,
        watch: [detail],
        // The tile with its card; when both do not fit, the card whole, its actions included.
        spans: () => {
          const box = detail.getBoundingClientRect();
          return [
            { top: tile.getBoundingClientRect().top, bottom: box.bottom },
            { top: box.top, bottom: box.bottom },
          ];
        },
      };
    },
    TIMING,
  );
}
