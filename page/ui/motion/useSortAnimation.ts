// FLIP for reorders: record positions before a change, animate every moved
// element of the scope from its old place after the next render.
import { useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { prefersReducedMotion } from "./reducedMotion";

export const SORT_ANIMATION_MS = 220;
const SORT_EASING = "cubic-bezier(0.77, 0, 0.175, 1)";

interface Recording {
  scope: string;
  positions: Map<string, { left: number; top: number }>;
}

function scopeElements(scope: string): HTMLElement[] {
  return [...document.querySelectorAll<HTMLElement>("[data-sort-scope]")].filter(
    (element) => element.dataset.sortScope === scope && element.dataset.sortId !== undefined,
  );
}

export interface SortAnimation {
  prepareSortAnimation: (scope: string) => void;
}

export function useSortAnimation(): SortAnimation {
  const recording = useRef<Recording | null>(null);
  const running = useRef(new Map<HTMLElement, Animation>());

  const prepareSortAnimation = useCallback((scope: string) => {
    for (const animation of running.current.values()) animation.cancel();
    running.current.clear();
    const positions = new Map<string, { left: number; top: number }>();
    for (const element of scopeElements(scope)) {
      const box = element.getBoundingClientRect();
      positions.set(element.dataset.sortId!, { left: box.left, top: box.top });
    }
    recording.current = { scope, positions };
  }, []);

  useLayoutEffect(() => {
    const taken = recording.current;
    if (!taken) return;
    recording.current = null;
    if (prefersReducedMotion()) return;
    for (const element of scopeElements(taken.scope)) {
      const before = taken.positions.get(element.dataset.sortId!);
      if (!before) continue;
      const box = element.getBoundingClientRect();
      const dx = before.left - box.left;
      const dy = before.top - box.top;
      if (Math.abs(dx) < 0.5 && Math.abs(dy) < 0.5) continue;
      running.current.get(element)?.cancel();
      const base = getComputedStyle(element).transform;
      const rest = base === "none" ? "" : ` ${base}`;
      const animation = element.animate(
        [
          { transform: `translate(${dx}px, ${dy}px)${rest}` },
          { transform: rest === "" ? "none" : base },
        ],
        { duration: SORT_ANIMATION_MS, easing: SORT_EASING },
      );
      running.current.set(element, animation);
      animation.onfinish = () => {
        if (running.current.get(element) === animation) running.current.delete(element);
      };
    }
  });

  useEffect(() => {
    const animations = running.current;
    return () => {
      for (const animation of animations.values()) animation.cancel();
      animations.clear();
    };
  }, []);

  return { prepareSortAnimation };
}
