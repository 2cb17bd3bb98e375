// Text areas that grow with their content between a minimum and a maximum of lines.
import { useLayoutEffect, type RefObject } from "react";
import { FALLBACK_LINE_HEIGHT_PX, GROW_MAX_LINES, GROW_MIN_LINES } from "./model";

export function lineHeightOf(style: CSSStyleDeclaration): number {
  const value = parseFloat(style.lineHeight);
  return Number.isFinite(value) && value > 0 ? value : FALLBACK_LINE_HEIGHT_PX;
}

export function useAutosize(
  ref: RefObject<HTMLTextAreaElement | null>,
  value: string,
  enabled: boolean,
): void {
  useLayoutEffect(() => {
    const area = ref.current;
    if (!area || !enabled) return;
    const style = getComputedStyle(area);
    const line = lineHeightOf(style);
    const border = parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
    const frame = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) + border;
    const min = GROW_MIN_LINES * line + frame;
    const max = GROW_MAX_LINES * line + frame;
    // Measured from the smallest height: "auto" would be the rows' height in engines
    // without field-sizing (WebKitGTK), so a short text could never shrink the area.
    area.style.height = `${min}px`;
    const wanted = area.scrollHeight + border;
    const height = Math.min(max, Math.max(min, wanted));
    area.style.height = `${height}px`;
    area.style.overflowY = wanted > max ? "auto" : "hidden";
  }, [ref, value, enabled]);
}
