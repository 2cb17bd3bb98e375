// Pointer reordering inside one scope of elements marked with
// data-sort-scope and data-sort-id. One gesture at a time, tied to one pointer.
import { useCallback, useEffect, useRef, useState, type PointerEvent } from "react";

/** Distance the pointer must move before a press becomes a drag. */
export const DRAG_START_PX = 5;

export interface DragReorderOptions {
  enabled: boolean;
  /** The data-sort-scope value of the elements taking part. */
  scope: string;
  /** Called with the dragged and the target id when an active drag ends on another element. */
  onDrop: (sourceId: string, targetId: string) => void;
}

export interface DragReorder {
  /** The dragged element's id from press to release. */
  draggingId: string | null;
  /** The element the pointer is (or last was) over. */
  overId: string | null;
  /** True once the pointer moved far enough for the press to be a drag. */
  active: boolean;
  beginPointerDrag: (event: PointerEvent<HTMLElement>, id: string) => void;
  cancelPointerDrag: () => void;
}

interface Gesture {
  sourceId: string;
  overId: string;
  pointerId: number;
  startX: number;
  startY: number;
  active: boolean;
  handle: HTMLElement;
  dragged: HTMLElement | null;
  previousPointerEvents: string;
  previousTransform: string;
  detach: () => void;
}

/** The nearest element, from `start` upwards, that belongs to the scope. */
export function sortElementOf(start: Element | null, scope: string): HTMLElement | null {
  for (let node: Element | null = start; node; node = node.parentElement) {
    if (node instanceof HTMLElement && node.dataset.sortScope === scope) return node;
  }
  return null;
}

export function useDragReorder({ enabled, scope, onDrop }: DragReorderOptions): DragReorder {
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const [overId, setOverId] = useState<string | null>(null);
  const [active, setActive] = useState(false);
  const gesture = useRef<Gesture | null>(null);
  const dropRef = useRef(onDrop);
  dropRef.current = onDrop;

  const end = useCallback((drop: boolean, publish: "now" | "frame" = "now") => {
    const current = gesture.current;
    if (!current) return;
    gesture.current = null;
    current.detach();
    try {
      if (current.handle.hasPointerCapture(current.pointerId)) {
        current.handle.releasePointerCapture(current.pointerId);
      }
    } catch {
      // The handle may have left the document.
    }
    if (current.dragged) {
      current.dragged.style.transform = current.previousTransform;
      current.dragged.style.pointerEvents = current.previousPointerEvents;
    }
    const clear = () => {
      setDraggingId(null);
      setOverId(null);
      setActive(false);
    };
    if (publish === "frame") requestAnimationFrame(clear);
    else clear();
    if (drop && current.active && current.overId !== current.sourceId) {
      dropRef.current(current.sourceId, current.overId);
    }
  }, []);

  const beginPointerDrag = useCallback(
    (event: PointerEvent<HTMLElement>, id: string) => {
      if (!enabled || event.button !== 0 || gesture.current) return;
      const handle = event.currentTarget;
      const dragged = sortElementOf(handle, scope);
      try {
        handle.setPointerCapture(event.pointerId);
      } catch {
        // Synthetic pointers cannot be captured; window listeners still follow them.
      }
      const onMove = (move: globalThis.PointerEvent) => {
        const current = gesture.current;
        if (!current || move.pointerId !== current.pointerId) return;
        if (current.dragged) current.dragged.style.pointerEvents = "none";
        const under = document.elementFromPoint(move.clientX, move.clientY);
        const target = sortElementOf(under, scope)?.dataset.sortId;
        const distance = Math.hypot(move.clientX - current.startX, move.clientY - current.startY);
        const nowActive = current.active || distance >= DRAG_START_PX;
        if (target !== undefined && target !== current.overId) {
          current.overId = target;
          setOverId(target);
        }
        if (nowActive !== current.active) {
          current.active = nowActive;
          setActive(nowActive);
        }
        if (!current.active) {
          if (current.dragged) current.dragged.style.pointerEvents = current.previousPointerEvents;
          return;
        }
        move.preventDefault();
        if (current.dragged) {
          const dy = move.clientY - current.startY;
          current.dragged.style.transform = `translate3d(0, ${dy}px, 0)`;
        }
      };
      const onUp = (up: globalThis.PointerEvent) => {
        if (up.pointerId === gesture.current?.pointerId) end(true);
      };
      const onCancel = (cancel: globalThis.PointerEvent) => {
        if (cancel.pointerId === gesture.current?.pointerId) end(false);
      };
      const onKey = (key: KeyboardEvent) => {
        if (key.key === "Escape") end(false);
      };
      window.addEventListener("pointermove", onMove, { passive: false });
      window.addEventListener("pointerup", onUp);
      window.addEventListener("pointercancel", onCancel);
      window.addEventListener("keydown", onKey);
      gesture.current = {
        sourceId: id,
        overId: id,
        pointerId: event.pointerId,
        startX: event.clientX,
        startY: event.clientY,
        active: false,
        handle,
        dragged,
        previousPointerEvents: dragged?.style.pointerEvents ?? "",
        previousTransform: dragged?.style.transform ?? "",
        detach: () => {
          window.removeEventListener("pointermove", onMove);
          window.removeEventListener("pointerup", onUp);
          window.removeEventListener("pointercancel", onCancel);
          window.removeEventListener("keydown", onKey);
        },
      };
      setDraggingId(id);
      setOverId(id);
      setActive(false);
    },
    [enabled, scope, end],
  );

  const cancelPointerDrag = useCallback(() => end(false), [end]);

  useEffect(() => {
    if (!enabled) end(false, "frame");
  }, [enabled, end]);

  useEffect(() => () => end(false, "frame"), [end]);

  return { draggingId, overId, active, beginPointerDrag, cancelPointerDrag };
}
