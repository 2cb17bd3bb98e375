// A popup drawn over the whole page beside the element it is rendered in (its anchor). Drawn in
// place, a menu is cut off by a container that clips (a row's opening detail) and painted under
// the rows after it; here it sits in a layer of its own at the end of the document, follows its
// anchor wherever that moves, and keeps its place in the tab order.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import {
  clippingAncestors,
  fixedPlace,
  popupTabTarget,
  samePlace,
  seenThrough,
  type FixedPlace,
  type PopupPlacement,
} from "./popupPlacement";

const anchors = new WeakMap<Element, Element>();

/** The element the popup holding `node` hangs from; null for a node outside every popup. */
export function popupAnchorOf(node: EventTarget | null): Element | null {
  const element = node instanceof Element ? node : node instanceof Node ? node.parentElement : null;
  const layer = element?.closest("[data-popup-layer]");
  return layer ? (anchors.get(layer) ?? null) : null;
}

function placeOf(anchor: Element, placement: PopupPlacement, clippers: readonly Element[]) {
  const view = document.documentElement;
  return fixedPlace(
    anchor.getBoundingClientRect(),
    placement,
    { width: view.clientWidth, height: view.clientHeight },
    seenThrough(clippers),
  );
}

export interface AnchoredPopupProps {
  placement: PopupPlacement;
  children: ReactNode;
}

export function AnchoredPopup({ placement, children }: AnchoredPopupProps) {
  const { side, align, gap } = placement;
  const markerRef = useRef<HTMLSpanElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  const [anchor, setAnchor] = useState<Element | null>(null);
  const [place, setPlace] = useState<FixedPlace | null>(null);

  useLayoutEffect(() => setAnchor(markerRef.current?.parentElement ?? null), []);

  // Measured before the first paint, then every frame: the anchor moves with scrolling, with
  // rows opening and closing above it, with a picture loading into its card.
  useLayoutEffect(() => {
    if (!anchor) return;
    const clippers = clippingAncestors(anchor);
    let frame = 0;
    const follow = () => {
      const next = placeOf(anchor, { side, align, gap }, clippers);
      setPlace((current) => (samePlace(current, next) ? current : next));
      frame = requestAnimationFrame(follow);
    };
    follow();
    return () => cancelAnimationFrame(frame);
  }, [anchor, side, align, gap]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const popup = layerRef.current;
      const marker = markerRef.current;
      if (event.key !== "Tab" || event.defaultPrevented || !popup || !marker) return;
      const target = popupTabTarget(popup, marker, document.activeElement, event.shiftKey);
      if (!target) return;
      event.preventDefault();
      target.focus();
    };
    document.addEventListener("keydown", onKey, true);
    return () => document.removeEventListener("keydown", onKey, true);
  }, []);

  const layer = (node: HTMLDivElement | null) => {
    layerRef.current = node;
    if (node && anchor) anchors.set(node, anchor);
  };

  return (
    <>
      <span ref={markerRef} hidden />
      {anchor &&
        place &&
        createPortal(
          <div
            ref={layer}
            className="popup-layer"
            data-popup-layer=""
            style={{
              top: place.top,
              bottom: place.bottom,
              left: place.left,
              right: place.right,
              visibility: place.hidden ? "hidden" : undefined,
            }}
          >
            {children}
          </div>,
          document.body,
        )}
    </>
  );
}
