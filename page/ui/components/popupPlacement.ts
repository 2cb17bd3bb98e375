// Where a popup drawn over the whole page stands beside its anchor, and where Tab goes when its
// items count as standing where the popup is rendered.
import { dialogFocusables } from "./dialogKeys";

export interface PopupPlacement {
  /** Below: the popup's top `gap` under the anchor's bottom. Above: its bottom `gap` over the top. */
  side: "below" | "above";
  /** The left edges lined up (`start`), or the right edges (`end`). */
  align: "start" | "end";
  gap: number;
}

interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface FixedPlace {
  top?: number;
  bottom?: number;
  left?: number;
  right?: number;
  /** The anchor is clipped out of sight (its list scrolled it away): so is the popup. */
  hidden: boolean;
}

/** The popup's fixed position in a viewport of `view`, while `seen` is what shows of the anchor's surroundings. */
export function fixedPlace(
  anchor: Box,
  placement: PopupPlacement,
  view: { width: number; height: number },
  seen: Box,
): FixedPlace {
  const vertical =
    placement.side === "below"
      ? { top: anchor.bottom + placement.gap }
      : { bottom: view.height - anchor.top + placement.gap };
  const horizontal =
    placement.align === "start" ? { left: anchor.left } : { right: view.width - anchor.right };
  const hidden =
    anchor.bottom <= seen.top ||
    anchor.top >= seen.bottom ||
    anchor.right <= seen.left ||
    anchor.left >= seen.right;
  return { ...vertical, ...horizontal, hidden };
}

export interface MenuPlacement {
  upwards: boolean;
  maxHeight: number;
}

/** Open upwards when the menu does not fit below and there is more room above. */
export function placeRowMenu(
  menuHeight: number,
  button: { top: number; bottom: number },
  windowHeight: number,
): MenuPlacement {
  const below = windowHeight - button.bottom - 12;
  const above = button.top - 12;
  const upwards = menuHeight > below && above > below;
  return { upwards, maxHeight: Math.max(120, Math.floor(upwards ? above : below)) };
}

export function samePlace(a: FixedPlace | null, b: FixedPlace): boolean {
  return (
    a !== null &&
    a.top === b.top &&
    a.bottom === b.bottom &&
    a.left === b.left &&
    a.right === b.right &&
    a.hidden === b.hidden
  );
}

/** The boxes of the elements around `anchor` that clip what they hold. */
export function clippingAncestors(anchor: Element): Element[] {
  const found: Element[] = [];
  for (let node = anchor.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (style.overflowX !== "visible" || style.overflowY !== "visible") found.push(node);
  }
  return found;
}

/** What shows of the page through every clipping box. */
export function seenThrough(clippers: readonly Element[]): Box {
  const seen = { top: -Infinity, bottom: Infinity, left: -Infinity, right: Infinity };
  for (const clipper of clippers) {
    const box = clipper.getBoundingClientRect();
    seen.top = Math.max(seen.top, box.top);
    seen.bottom = Math.min(seen.bottom, box.bottom);
    seen.left = Math.max(seen.left, box.left);
    seen.right = Math.min(seen.right, box.right);
  }
  return seen;
}

const TABBABLE = "a[href], button, input, select, textarea, [tabindex]";

function tabbables(): HTMLElement[] {
  return dialogFocusables(document.body, TABBABLE).filter(
    (element) =>
      element.tabIndex >= 0 &&
      element.closest("[inert]") === null &&
      element.checkVisibility({ visibilityProperty: true }),
  );
}

/**
 * Where Tab moves the focus when the popup's items stand in the tab order at `marker` (where
 * the popup is rendered), or null when the browser's own move is right.
 */
export function popupTabTarget(
  popup: Element,
  marker: Element,
  active: Element | null,
  back: boolean,
): HTMLElement | null {
  const all = tabbables();
  const inside = all.filter((element) => popup.contains(element));
  const outside = all.filter((element) => !popup.contains(element));
  const after = outside.findIndex(
    (element) => marker.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING,
  );
  const order =
    after < 0
      ? [...outside, ...inside]
      : [...outside.slice(0, after), ...inside, ...outside.slice(after)];
  const from = order.findIndex((element) => element === active);
  if (from < 0) return null;
  const to = order[from + (back ? -1 : 1)];
  if (!to || !(popup.contains(to) || popup.contains(active))) return null;
  return to;
}
