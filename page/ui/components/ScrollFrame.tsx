import { useEffect, useRef, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
import { prefersReducedMotion } from "../motion";
import {
  isScrolled,
  maxScrollOf,
  railPageTarget,
  thumbDragScroll,
  thumbGeometry,
} from "./scrollFrameMath";

export interface ScrollFrameProps {
  /** The scrolling list must be the first element. */
  children: ReactNode;
  className?: string;
}

const ACTIVE_LINGER_MS = 800;
const MARKERS = ["data-overflow", "data-scrolled", "data-active", "data-dragging"] as const;

interface ThumbDrag {
  pointerId: number;
  startY: number;
  startScroll: number;
}

function findScroller(frame: HTMLElement): HTMLElement | null {
  for (const child of Array.from(frame.children)) {
    if (!(child instanceof HTMLElement)) continue;
    if (child.classList.contains("list-depth") || child.classList.contains("scroll-rail")) continue;
    return child;
  }
  return null;
}

function setFlag(el: HTMLElement, name: string, on: boolean) {
  if (on) el.setAttribute(name, "");
  else el.removeAttribute(name);
}

/** A list wrapper with a depth shade under its top edge and a scroll rail of its own. */
export function ScrollFrame({ children, className }: ScrollFrameProps) {
  const frameRef = useRef<HTMLDivElement>(null);
  const railRef = useRef<HTMLDivElement>(null);
  const thumbRef = useRef<HTMLDivElement>(null);
  const scrollerRef = useRef<HTMLElement | null>(null);
  const geometryRef = useRef({ height: 0, offset: 0 });
  const dragRef = useRef<ThumbDrag | null>(null);

  useEffect(() => {
    const frame = frameRef.current;
    const rail = railRef.current;
    const thumb = thumbRef.current;
    if (!frame || !rail || !thumb) return;

    let frameRequest = 0;
    let activeTimer: ReturnType<typeof setTimeout> | undefined;

    const recompute = () => {
      frameRequest = 0;
      const scroller = scrollerRef.current;
      const geometry = scroller
        ? thumbGeometry({
            scrollTop: scroller.scrollTop,
            contentHeight: scroller.scrollHeight,
            visibleHeight: scroller.clientHeight,
            railHeight: rail.clientHeight,
          })
        : null;
      setFlag(frame, "data-overflow", geometry !== null);
      setFlag(frame, "data-scrolled", scroller !== null && isScrolled(scroller.scrollTop));
      geometryRef.current = geometry ?? { height: 0, offset: 0 };
      thumb.style.height = `${geometry?.height ?? 0}px`;
      thumb.style.transform = `translateY(${geometry?.offset ?? 0}px)`;
    };
    const schedule = () => {
      if (frameRequest === 0) frameRequest = requestAnimationFrame(recompute);
    };

    const resizeObserver = new ResizeObserver(schedule);
    const observeSizes = () => {
      resizeObserver.disconnect();
      resizeObserver.observe(rail);
      const scroller = scrollerRef.current;
      if (!scroller) return;
      resizeObserver.observe(scroller);
      for (const child of Array.from(scroller.children)) resizeObserver.observe(child);
    };
    const listObserver = new MutationObserver(() => {
      observeSizes();
      schedule();
    });

    const onScroll = () => {
      schedule();
      frame.setAttribute("data-active", "");
      clearTimeout(activeTimer);
      activeTimer = setTimeout(() => frame.removeAttribute("data-active"), ACTIVE_LINGER_MS);
    };

    const attach = () => {
      const next = findScroller(frame);
      if (next === scrollerRef.current) return;
      scrollerRef.current?.removeEventListener("scroll", onScroll);
      listObserver.disconnect();
      scrollerRef.current = next;
      if (next) {
        next.addEventListener("scroll", onScroll, { passive: true });
        listObserver.observe(next, { childList: true });
      }
      observeSizes();
      schedule();
    };
    const frameObserver = new MutationObserver(attach);
    frameObserver.observe(frame, { childList: true });
    attach();

    return () => {
      frameObserver.disconnect();
      listObserver.disconnect();
      resizeObserver.disconnect();
      scrollerRef.current?.removeEventListener("scroll", onScroll);
      scrollerRef.current = null;
      cancelAnimationFrame(frameRequest);
      clearTimeout(activeTimer);
      for (const name of MARKERS) frame.removeAttribute(name);
    };
  }, []);

  const onRailPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    const scroller = scrollerRef.current;
    const rail = railRef.current;
    if (event.button !== 0 || !scroller || !rail) return;
    if (event.target === thumbRef.current) return;
    event.preventDefault();
    const pressY = event.clientY - rail.getBoundingClientRect().top;
    const { offset } = geometryRef.current;
    const direction = pressY < offset ? -1 : 1;
    const maxScroll = maxScrollOf(scroller.scrollHeight, scroller.clientHeight);
    scroller.scrollTo({
      top: railPageTarget(scroller.scrollTop, scroller.clientHeight, maxScroll, direction),
      behavior: prefersReducedMotion() ? "auto" : "smooth",
    });
  };

  const onThumbPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    const scroller = scrollerRef.current;
    if (event.button !== 0 || !scroller) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    dragRef.current = {
      pointerId: event.pointerId,
      startY: event.clientY,
      startScroll: scroller.scrollTop,
    };
    frameRef.current?.setAttribute("data-dragging", "");
  };

  const onThumbPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const drag = dragRef.current;
    const scroller = scrollerRef.current;
    const rail = railRef.current;
    if (!drag || drag.pointerId !== event.pointerId || !scroller || !rail) return;
    scroller.scrollTop = thumbDragScroll(
      drag.startScroll,
      event.clientY - drag.startY,
      maxScrollOf(scroller.scrollHeight, scroller.clientHeight),
      rail.clientHeight,
      geometryRef.current.height,
    );
  };

  const endThumbDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    const drag = dragRef.current;
    if (!drag || drag.pointerId !== event.pointerId) return;
    dragRef.current = null;
    if (event.currentTarget.hasPointerCapture(event.pointerId)) {
      event.currentTarget.releasePointerCapture(event.pointerId);
    }
    frameRef.current?.removeAttribute("data-dragging");
  };

  return (
    <div ref={frameRef} className={className ? `list-frame ${className}` : "list-frame"}>
      {children}
      <div className="list-depth" aria-hidden="true" />
      <div
        ref={railRef}
        className="scroll-rail"
        aria-hidden="true"
        onPointerDown={onRailPointerDown}
      >
        <div
          ref={thumbRef}
          className="scroll-rail-thumb"
          onPointerDown={onThumbPointerDown}
          onPointerMove={onThumbPointerMove}
          onPointerUp={endThumbDrag}
          onPointerCancel={endThumbDrag}
        />
      </div>
    </div>
  );
}
