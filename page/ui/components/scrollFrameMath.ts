/** Below this much overflow a list counts as fitting: sub-pixel layout rounding is not scrolling. */
const OVERFLOW_TOLERANCE_PX = 1;
const MIN_THUMB_PX = 24;
const SCROLLED_THRESHOLD_PX = 0.5;

export function maxScrollOf(contentHeight: number, visibleHeight: number): number {
  const overflow = contentHeight - visibleHeight;
  return overflow <= OVERFLOW_TOLERANCE_PX ? 0 : overflow;
}

export interface ThumbGeometry {
  height: number;
  offset: number;
}

export interface ScrollMeasures {
  scrollTop: number;
  contentHeight: number;
  visibleHeight: number;
  railHeight: number;
}

/** The rail thumb for the given measures, or null when there is nothing to scroll. */
export function thumbGeometry(m: ScrollMeasures): ThumbGeometry | null {
  const maxScroll = maxScrollOf(m.contentHeight, m.visibleHeight);
  if (maxScroll === 0 || m.railHeight <= 0 || m.contentHeight <= 0) return null;
  const raw = Math.round((m.railHeight * m.visibleHeight) / m.contentHeight);
  const height = clamp(raw, Math.min(MIN_THUMB_PX, m.railHeight), m.railHeight);
  const ratio = clamp(m.scrollTop / maxScroll, 0, 1);
  const offset = Math.round((m.railHeight - height) * ratio * 10) / 10;
  return { height, offset };
}

export function isScrolled(scrollTop: number): boolean {
  return scrollTop > SCROLLED_THRESHOLD_PX;
}

export function pageSize(visibleHeight: number): number {
  return Math.max(1, Math.round(visibleHeight * 0.9));
}

/** Where a rail press outside the thumb pages to: up when above the thumb, down when below. */
export function railPageTarget(
  scrollTop: number,
  visibleHeight: number,
  maxScroll: number,
  direction: -1 | 1,
): number {
  return clamp(scrollTop + direction * pageSize(visibleHeight), 0, maxScroll);
}

/** Scroll position while the thumb is dragged `pointerDelta` px from where it was pressed. */
export function thumbDragScroll(
  startScroll: number,
  pointerDelta: number,
  maxScroll: number,
  railHeight: number,
  thumbHeight: number,
): number {
  const free = railHeight - thumbHeight;
  if (free <= 0) return startScroll;
  return clamp(startScroll + (pointerDelta * maxScroll) / free, 0, maxScroll);
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}
