/**
 * The scroll position that centres a tab in its strip. Lefts are viewport
 * positions (getBoundingClientRect), so the current scroll is added back.
 */
export function centredScrollLeft(
  tabLeft: number,
  tabWidth: number,
  stripLeft: number,
  stripWidth: number,
  currentScroll: number,
): number {
  const target = tabLeft - stripLeft + currentScroll - (stripWidth - tabWidth) / 2;
  return Math.max(0, target);
}

/** Horizontal travel a mouse press needs before it turns into a drag of the strip. */
export const DRAG_START_PX = 4;

export function isDragDistance(dx: number): boolean {
  return Math.abs(dx) >= DRAG_START_PX;
}
