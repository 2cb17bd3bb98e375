import { useEffect, useRef, type ReactNode } from "react";
import { prefersReducedMotion } from "../motion";
import { centredScrollLeft, isDragDistance } from "./tabStripMath";

export interface StripTab {
  id: string;
  label: ReactNode;
  /** Keeps a slot of the tab's width without showing or offering it. */
  placeholder?: boolean;
}

export interface TabStripProps {
  tabs: readonly StripTab[];
  activeId: string;
  onSelect: (id: string) => void;
  label?: string;
  className?: string;
}

const LINE_HEIGHT_PX = 16;

interface PressState {
  pointerId: number;
  startX: number;
  startScroll: number;
  dragging: boolean;
}

export function TabStrip({ tabs, activeId, onSelect, label, className }: TabStripProps) {
  const stripRef = useRef<HTMLDivElement>(null);
  const pressRef = useRef<PressState | null>(null);
  const centredOnceRef = useRef(false);

  useEffect(() => {
    const strip = stripRef.current;
    if (!strip) return;
    const tab = Array.from(strip.querySelectorAll<HTMLElement>("[data-tab-id]")).find(
      (el) => el.dataset.tabId === activeId,
    );
    if (!tab) return;
    const tabBox = tab.getBoundingClientRect();
    const stripBox = strip.getBoundingClientRect();
    const left = centredScrollLeft(
      tabBox.left,
      tabBox.width,
      stripBox.left,
      strip.clientWidth,
      strip.scrollLeft,
    );
    // The first placement is not a change the user made, so it does not glide.
    const smooth = centredOnceRef.current && !prefersReducedMotion();
    centredOnceRef.current = true;
    strip.scrollTo({ left, behavior: smooth ? "smooth" : "auto" });
  }, [activeId]);

  useEffect(() => {
    const strip = stripRef.current;
    if (!strip) return;

    const onWheel = (event: WheelEvent) => {
      if (Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      if (strip.scrollWidth <= strip.clientWidth) return;
      event.preventDefault();
      const scale = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? LINE_HEIGHT_PX : 1;
      strip.scrollLeft += event.deltaY * scale;
    };
    // The title band starts a window drag on mousedown; a press here belongs to the strip.
    const onMouseDown = (event: MouseEvent) => event.stopPropagation();

    const swallowClick = (event: MouseEvent) => {
      event.preventDefault();
      event.stopPropagation();
    };
    const onPointerDown = (event: PointerEvent) => {
      if (event.pointerType !== "mouse" || event.button !== 0) return;
      pressRef.current = {
        pointerId: event.pointerId,
        startX: event.clientX,
        startScroll: strip.scrollLeft,
        dragging: false,
      };
    };
    const onPointerMove = (event: PointerEvent) => {
      const press = pressRef.current;
      if (!press || press.pointerId !== event.pointerId) return;
      const dx = event.clientX - press.startX;
      if (!press.dragging) {
        if (!isDragDistance(dx)) return;
        press.dragging = true;
        strip.setPointerCapture(event.pointerId);
        strip.classList.add("dragging");
      }
      strip.scrollLeft = press.startScroll - dx;
    };
    const onPointerEnd = (event: PointerEvent) => {
      const press = pressRef.current;
      if (!press || press.pointerId !== event.pointerId) return;
      pressRef.current = null;
      strip.classList.remove("dragging");
      if (strip.hasPointerCapture(event.pointerId)) strip.releasePointerCapture(event.pointerId);
      if (!press.dragging) return;
      // The release of a drag still produces a click; it must not select a tab.
      strip.addEventListener("click", swallowClick, { capture: true });
      setTimeout(() => strip.removeEventListener("click", swallowClick, { capture: true }), 0);
    };

    strip.addEventListener("wheel", onWheel, { passive: false });
    strip.addEventListener("mousedown", onMouseDown);
    strip.addEventListener("pointerdown", onPointerDown);
    strip.addEventListener("pointermove", onPointerMove);
    strip.addEventListener("pointerup", onPointerEnd);
    strip.addEventListener("pointercancel", onPointerEnd);
    return () => {
      strip.removeEventListener("wheel", onWheel);
      strip.removeEventListener("mousedown", onMouseDown);
      strip.removeEventListener("pointerdown", onPointerDown);
      strip.removeEventListener("pointermove", onPointerMove);
      strip.removeEventListener("pointerup", onPointerEnd);
      strip.removeEventListener("pointercancel", onPointerEnd);
      strip.removeEventListener("click", swallowClick, { capture: true });
      strip.classList.remove("dragging");
      pressRef.current = null;
    };
  }, []);

  return (
    <div
      ref={stripRef}
      className={className ? `mini-tabs ${className}` : "mini-tabs"}
      role="group"
      aria-label={label}
    >
      {tabs.map((tab) =>
        tab.placeholder ? (
          <button
            key={tab.id}
            type="button"
            className="mini-tab placeholder"
            disabled
            tabIndex={-1}
            aria-hidden="true"
            style={{ visibility: "hidden" }}
          >
            {tab.label}
          </button>
        ) : (
          <button
            key={tab.id}
            type="button"
            data-tab-id={tab.id}
            className={tab.id === activeId ? "mini-tab active" : "mini-tab"}
            aria-pressed={tab.id === activeId}
            onClick={() => onSelect(tab.id)}
          >
            {tab.label}
          </button>
        ),
      )}
    </div>
  );
}
