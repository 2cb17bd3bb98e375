// Which rows of a long list are in the document: a range around the viewport plus the rows that
// must stay (the selected, expanded, edited, dragged or focused one); every run of rows left out
// is one gap element as tall as they would be, so scrolling, the scroll rail and End behave as if
// every row were there. Positions are content pixels of the scrolling list.

export interface RowRange {
  start: number;
  /** Exclusive. */
  end: number;
}

export type WindowPiece =
  { gap: false; start: number; end: number } | { gap: true; start: number; end: number };

/** The rendered runs (range and kept rows, merged) and the gaps between them, in order. */
export function windowPieces(
  count: number,
  range: RowRange,
  keep: Iterable<number>,
): WindowPiece[] {
  const runs: [number, number][] = [];
  const start = Math.max(0, Math.min(range.start, count));
  const end = Math.max(start, Math.min(range.end, count));
  if (end > start) runs.push([start, end]);
  for (const index of keep) {
    if (Number.isInteger(index) && index >= 0 && index < count) runs.push([index, index + 1]);
  }
  runs.sort((a, b) => a[0] - b[0]);
  const pieces: WindowPiece[] = [];
  let cursor = 0;
  for (const [runStart, runEnd] of runs) {
    const last = pieces[pieces.length - 1];
    if (last && !last.gap && runStart <= last.end) {
      last.end = Math.max(last.end, runEnd);
      cursor = last.end;
      continue;
    }
    if (runStart > cursor) pieces.push({ gap: true, start: cursor, end: runStart });
    pieces.push({ gap: false, start: runStart, end: runEnd });
    cursor = runEnd;
  }
  if (cursor < count) pieces.push({ gap: true, start: cursor, end: count });
  return pieces;
}

/**
 * The height of a gap standing for rows `start` … `end` − 1: their pitches (row plus the space
 * to the next) less the space the element after the gap keeps from it anyway.
 */
export function gapHeight(
  start: number,
  end: number,
  pitchOf: (index: number) => number,
  spacing: number,
): number {
  let height = 0;
  for (let index = start; index < end; index++) height += pitchOf(index);
  return Math.max(0, height - spacing);
}

/** What is laid out now: rendered rows with their boxes, gaps with their tops. */
export type Placed =
  | { gap: false; index: number; top: number; bottom: number }
  | { gap: true; start: number; end: number; top: number };

/** The first row whose box ends below `y`; `count` when none does. */
export function rowAtOffset(
  placed: readonly Placed[],
  y: number,
  count: number,
  pitchOf: (index: number) => number,
): number {
  const pieces: readonly Placed[] =
    placed.length > 0 ? placed : [{ gap: true, start: 0, end: count, top: 0 }];
  for (const piece of pieces) {
    if (!piece.gap) {
      if (piece.bottom > y) return piece.index;
      continue;
    }
    let top = piece.top;
    for (let index = piece.start; index < piece.end; index++) {
      top += pitchOf(index);
      if (top > y) return index;
    }
  }
  return count;
}

export interface Viewport {
  top: number;
  bottom: number;
}

/**
 * The range to render for the viewport: the current one while it still covers the viewport with
 * half the overscan on each side and is not far larger than needed; else the viewport with the
 * whole overscan. Ranges thus change every half overscan of scrolling, not every row.
 */
export function nextRange(
  current: RowRange,
  view: Viewport,
  overscan: number,
  placed: readonly Placed[],
  count: number,
  pitchOf: (index: number) => number,
): RowRange {
  const at = (y: number) => rowAtOffset(placed, y, count, pitchOf);
  const span = (margin: number): RowRange => ({
    start: Math.min(at(view.top - margin), Math.max(0, count - 1)),
    end: Math.min(count, at(view.bottom + margin) + 1),
  });
  const needed = span(overscan / 2);
  const wanted = span(overscan);
  const size = current.end - current.start;
  const covers = current.start <= needed.start && current.end >= needed.end;
  if (covers && current.end <= count && size <= 2 * (wanted.end - wanted.start) + 1) {
    return current;
  }
  return wanted;
}

export interface MeasuredRow {
  index: number;
  top: number;
  height: number;
  /** The row's shape (its kind of row); plain rows of one shape are all alike. */
  shape: string;
  /** Collapsed and at rest: neither open, closing, edited nor dragged. */
  plain: boolean;
}

export interface Pitches {
  /** Shape → distance from one row's top to the next row's top. */
  pitches: Map<string, number>;
  /** The space between two rows; undefined when no two plain rows lay next to each other. */
  spacing: number | undefined;
}

/**
 * Learns each shape's pitch from neighbouring plain rows, averaged over each run so that
 * whole-pixel offsets do not add up to an error over thousands of rows.
 */
export function measurePitches(rows: readonly MeasuredRow[]): Pitches {
  const spans = new Map<string, { distance: number; steps: number }>();
  let spacing: number | undefined;
  for (let at = 0; at + 1 < rows.length; at++) {
    const row = rows[at];
    const next = rows[at + 1];
    if (next.index !== row.index + 1 || !row.plain || !next.plain || row.shape !== next.shape) {
      continue;
    }
    const entry = spans.get(row.shape) ?? { distance: 0, steps: 0 };
    entry.distance += next.top - row.top;
    entry.steps += 1;
    spans.set(row.shape, entry);
    spacing ??= next.top - (row.top + row.height);
  }
  const pitches = new Map<string, number>();
  for (const [shape, { distance, steps }] of spans) pitches.set(shape, distance / steps);
  return { pitches, spacing };
}
