// Sideways dragging of remembered-value chips inside their group, and the
// slide of chips whose place changed after a render.
import { useCallback, useEffect, useLayoutEffect, useRef, type PointerEvent } from "react";
import { prefersReducedMotion } from "../motion";

/** Horizontal distance before a press on a chip's grip becomes a drag. */
export const CHIP_DRAG_START_PX = 6;
const SLIDE = "cubic-bezier(.22,1,.36,1)";
const SLIDE_MS = 180;

/** Chips carry data-option-value; their group element carries data-chip-group (the name). */
export const CHIP_CLASS = "var-memory-option";

export interface ValueChipDragOptions {
  onReorder: (name: string, moved: string, target: string) => void;
}

interface ChipGesture {
  name: string;
  value: string;
  pointerId: number;
  startX: number;
  startLayout: number;
  lastX: number;
  dragging: boolean;
  /** The chip last swapped with, skipped until the pointer has left it. */
  swappedWith: string | null;
  chip: HTMLElement;
  group: HTMLElement;
  handle: HTMLElement;
  detach: () => void;
}

function chipsOf(group: Element): HTMLElement[] {
  return [...group.children].filter(
    (child): child is HTMLElement =>
      child instanceof HTMLElement && child.classList.contains(CHIP_CLASS),
  );
}

function chipKey(chip: HTMLElement): string | null {
  const group = chip.parentElement?.dataset.chipGroup;
  const value = chip.dataset.optionValue;
  return group === undefined || value === undefined ? null : `${group}\u0000${value}`;
}

export function useValueChipDrag({ onReorder }: ValueChipDragOptions) {
  const stripRef = useRef<HTMLDivElement>(null);
  const gesture = useRef<ChipGesture | null>(null);
  const positions = useRef(new Map<string, number>());
  const reorderRef = useRef(onReorder);
  reorderRef.current = onReorder;

  const follow = (current: ChipGesture) => {
    const offset = current.lastX - current.startX - (current.chip.offsetLeft - current.startLayout);
    current.chip.style.transform = `translateX(${offset}px)`;
  };

  const finish = useCallback(() => {
    const current = gesture.current;
    if (!current) return;
    gesture.current = null;
    current.detach();
    try {
      if (current.handle.hasPointerCapture(current.pointerId)) {
        current.handle.releasePointerCapture(current.pointerId);
      }
    } catch {
      // The grip may have left the document.
    }
    if (!current.dragging) return;
    const chip = current.chip;
    delete chip.dataset.dragging;
    chip.style.transition = `transform 0.18s ${SLIDE}`;
    chip.style.transform = "";
    window.setTimeout(() => {
      chip.style.transition = "";
    }, 200);
  }, []);

  const startOptionDrag = useCallback(
    (event: PointerEvent<HTMLElement>, name: string, value: string) => {
      if (event.button !== 0 || gesture.current) return;
      const handle = event.currentTarget;
      const chip = handle.closest<HTMLElement>(`.${CHIP_CLASS}`);
      const group = chip?.parentElement;
      if (!chip || !group) return;
      try {
        handle.setPointerCapture(event.pointerId);
      } catch {
        // Synthetic pointers cannot be captured; window listeners still follow them.
      }
      const onMove = (move: globalThis.PointerEvent) => {
        const current = gesture.current;
        if (!current || move.pointerId !== current.pointerId) return;
        current.lastX = move.clientX;
        if (!current.dragging) {
          if (Math.abs(move.clientX - current.startX) < CHIP_DRAG_START_PX) return;
          current.dragging = true;
          current.chip.dataset.dragging = "";
        }
        move.preventDefault();
        follow(current);
        const target = chipsOf(current.group).find((other) => {
          if (other === current.chip) return false;
          const box = other.getBoundingClientRect();
          return (
            move.clientX >= box.left &&
            move.clientX <= box.right &&
            move.clientY >= box.top &&
            move.clientY <= box.bottom
          );
        });
        const targetValue = target?.dataset.optionValue;
        // After a swap the target may still lie under the pointer (chips differ in width):
        // swapping back at once would make the pair flicker.
        if (targetValue === current.swappedWith) return;
        current.swappedWith = null;
        if (targetValue !== undefined && targetValue !== current.value) {
          current.swappedWith = targetValue;
          reorderRef.current(current.name, current.value, targetValue);
        }
      };
      const onEnd = (end: globalThis.PointerEvent) => {
        if (end.pointerId === gesture.current?.pointerId) finish();
      };
      window.addEventListener("pointermove", onMove, { passive: false });
      window.addEventListener("pointerup", onEnd);
      window.addEventListener("pointercancel", onEnd);
      gesture.current = {
        name,
        value,
        pointerId: event.pointerId,
        startX: event.clientX,
        startLayout: chip.offsetLeft,
        lastX: event.clientX,
        dragging: false,
        swappedWith: null,
        chip,
        group,
        handle,
        detach: () => {
          window.removeEventListener("pointermove", onMove);
          window.removeEventListener("pointerup", onEnd);
          window.removeEventListener("pointercancel", onEnd);
        },
      };
    },
    [finish],
  );

  useLayoutEffect(() => {
    const strip = stripRef.current;
    const current = gesture.current;
    if (current?.dragging) {
      // A re-render may have swapped the dragged chip's element for its new place.
      const replacement = strip
        ? [...strip.querySelectorAll<HTMLElement>(`.${CHIP_CLASS}`)].find(
            (chip) =>
              chip.dataset.optionValue === current.value &&
              chip.parentElement?.dataset.chipGroup === current.name,
          )
        : undefined;
      if (replacement && replacement !== current.chip) {
        current.chip = replacement;
        replacement.dataset.dragging = "";
      }
      follow(current);
    }
    const next = new Map<string, number>();
    const reduced = prefersReducedMotion();
    for (const chip of strip?.querySelectorAll<HTMLElement>(`.${CHIP_CLASS}`) ?? []) {
      const key = chipKey(chip);
      if (key === null) continue;
      const left = chip.offsetLeft;
      next.set(key, left);
      const before = positions.current.get(key);
      if (reduced || before === undefined || before === left) continue;
      if (current?.dragging && chip === current.chip) continue;
      chip.animate([{ transform: `translateX(${before - left}px)` }, { transform: "none" }], {
        duration: SLIDE_MS,
        easing: SLIDE,
      });
    }
    positions.current = next;
  });

  useEffect(() => () => finish(), [finish]);

  return { stripRef, startOptionDrag };
}
