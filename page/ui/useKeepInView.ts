// Brings what the user opened (an expanded row, a picture's detail card) into view of the list
// that scrolls it, and keeps it there while it settles (an opening animation, a picture loading,
// a form opening), until the user scrolls the view themself.
import { useEffect, useRef } from "react";

export interface Span {
  top: number;
  bottom: number;
}

export interface Opened {
  /** Inside the scrolling view: its nearest scrolling ancestor is the one moved. */
  element: Element;
  /** Elements whose changes of size may move what is shown: each one runs the adjustment again. */
  watch: readonly Element[];
  /** What to show, most first: the first that fits the view is shown whole. */
  spans: () => Span[];
}

export interface KeepInViewTiming {
  /** From the opening to the first adjustment. */
  firstDelayMs: number;
  /** How long changes of size are followed. */
  settleMs: number;
  /** From the last change of size to the adjustment; 0 adjusts in the same frame. */
  resizeDelayMs: number;
  /** Room kept between what is shown and the view's edges. */
  marginPx: number;
  /** Shifts this small or smaller are left undone. */
  ignoredShiftPx: number;
}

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

/**
 * The scroll shift that shows the first span that fits the view, `margin` inside its edges, with
 * the least movement; when none fits, the last span's top goes to the view's top. Whole pixels,
 * rounded outwards, so that a span at a fraction of a pixel ends up wholly inside.
 */
export function inViewShift(spans: readonly Span[], view: Span, margin: number): number {
  const room = view.bottom - view.top - 2 * margin;
  const fitting = spans.find((span) => span.bottom - span.top <= room);
  let shift = 0;
  if (fitting) {
    if (fitting.bottom + margin > view.bottom) shift = fitting.bottom + margin - view.bottom;
    else if (fitting.top - margin < view.top) shift = fitting.top - margin - view.top;
  } else if (spans.length > 0) {
    shift = spans[spans.length - 1].top - margin - view.top;
  }
  if (shift > 0) return Math.ceil(shift);
  return shift < 0 ? Math.floor(shift) : 0;
}

/** While `key` is not empty, keeps what `opened(key)` gives in view as `timing` says. */
export function useKeepInView(
  key: string,
  opened: (key: string) => Opened | null,
  timing: KeepInViewTiming,
): void {
  const openedRef = useRef(opened);
  openedRef.current = opened;
  const { firstDelayMs, settleMs, resizeDelayMs, marginPx, ignoredShiftPx } = timing;

  useEffect(() => {
    if (key === "") return;
    const adjust = () => {
      const target = openedRef.current(key);
      const scroller = target && scrollerOf(target.element);
      if (!target || !scroller) return;
      const view = scroller.getBoundingClientRect();
      const shift = inViewShift(target.spans(), view, marginPx);
      if (Math.abs(shift) > ignoredShiftPx) scroller.scrollTop += shift;
    };
    let resizeTimer: ReturnType<typeof setTimeout> | undefined;
    const first = setTimeout(adjust, firstDelayMs);
    const started = Date.now();
    const observer =
      typeof ResizeObserver === "function"
        ? new ResizeObserver(() => {
            if (Date.now() - started > settleMs) return;
            clearTimeout(resizeTimer);
            if (resizeDelayMs === 0) adjust();
            else resizeTimer = setTimeout(adjust, resizeDelayMs);
          })
        : undefined;
    for (const element of openedRef.current(key)?.watch ?? []) observer?.observe(element);
    const stopKeeping = () => {
      clearTimeout(first);
      clearTimeout(resizeTimer);
      clearTimeout(stop);
      observer?.disconnect();
      window.removeEventListener("wheel", stopKeeping, true);
      window.removeEventListener("touchmove", stopKeeping, true);
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("click", onPress, true);
    };
    const stop = setTimeout(stopKeeping, settleMs);
    // A scroll of the user's own wins: what was opened is not pulled back into view after it.
    const onKey = (event: KeyboardEvent) => {
      if (SCROLL_KEYS.has(event.key)) stopKeeping();
    };
    // So does a press outside what was opened: the user has moved on to something else (another
    // row's menu, a drag), which must not be scrolled away from under them. A click without a
    // pointer (a key, an assistive tool) counts as a press too.
    const onPress = (event: MouseEvent) => {
      const element = openedRef.current(key)?.element;
      if (!(event.target instanceof Node) || !element?.contains(event.target)) stopKeeping();
    };
    window.addEventListener("wheel", stopKeeping, { capture: true, passive: true });
    window.addEventListener("touchmove", stopKeeping, { capture: true, passive: true });
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("click", onPress, true);
    return stopKeeping;
  }, [key, firstDelayMs, settleMs, resizeDelayMs, marginPx, ignoredShiftPx]);
}
