// A row's "more" menu over the whole page: below the element it is rendered in, or above it
// when it does not fit below and there is more room above; its right edge on the anchor's.
import { useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { AnchoredPopup, popupAnchorOf } from "./AnchoredPopup";
import { DropdownMenu } from "./DropdownMenu";
import { placeRowMenu, type MenuPlacement } from "./popupPlacement";

export interface AnchoredMenuProps {
  label: string;
  className?: string;
  children: ReactNode;
}

export function AnchoredMenu({ label, className, children }: AnchoredMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  // Measured a frame after opening, once the popup layer has placed it.
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => {
      const menu = menuRef.current;
      const anchor = popupAnchorOf(menu);
      if (!menu || !anchor) return;
      setPlacement(
        placeRowMenu(menu.offsetHeight, anchor.getBoundingClientRect(), window.innerHeight),
      );
    });
    return () => cancelAnimationFrame(frame);
  }, []);
  const style: CSSProperties = placement
    ? { maxHeight: placement.maxHeight, overflowY: "auto" }
    : {};
  const upwards = placement?.upwards === true;
  return (
    <AnchoredPopup placement={{ side: upwards ? "above" : "below", align: "end", gap: 6 }}>
      <DropdownMenu
        ref={menuRef}
        label={label}
        className={className}
        origin={upwards ? "bottom right" : "top right"}
        style={style}
      >
        {children}
      </DropdownMenu>
    </AnchoredPopup>
  );
}
