// Keeps only the rows near the viewport of a scrolling list in the document (see rowWindow.ts).
// The list element itself scrolls and is the rows' offset parent; each rendered row carries
// `data-row-index` (or `data-window-index`) so the layout can be read back from the document.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
  type RefCallback,
} from "react";
import { flushSync } from "react-dom";
import {
  gapHeight,
  measurePitches,
  nextRange,
  windowPieces,
  type MeasuredRow,
  type Placed,
  type RowRange,
} from "./rowWindow";

/** Rows rendered before the list has been measured: more than a tall window shows. */
export const INITIAL_ROWS = 30;
/** Rendered beyond each edge of the viewport, at least this many pixels (else one viewport). */
const MIN_OVERSCAN_PX = 600;
/** Space between rows until two neighbours were measured (the lists' `* + *` margin). */
const DEFAULT_SPACING_PX = 2;
/** Synchronous re-renders a commit may cause before the window waits for the next frame. */
const MAX_SYNC_PASSES = 4;

export interface RowWindowOptions {
  count: number;
  /** Rows that stay in the document wherever the list is scrolled. */
  keep: readonly number[];
  /** The row's shape; plain rows of one shape are all of one height. */
  shapeOf: (index: number) => string;
  /** Whether the row is collapsed and at rest, so that it may teach its shape's pitch. */
  isPlain: (index: number) => boolean;
  /** The pitch assumed for a shape until two of its rows were measured side by side. */
  defaultPitch: (shape: string) => number;
}

export interface RowWindow {
  /** For the scrolling list element. */
  ref: RefCallback<HTMLElement>;
  /** The list's rows in order, the rows left out replaced by gap elements. */
  renderRows: (renderRow: (index: number) => ReactNode) => ReactNode[];
}

interface Learned {
  pitches: Map<string, number>;
  spacing: number;
}

function pitchIn(learned: Learned, options: RowWindowOptions, index: number): number {
  const shape = options.shapeOf(index);
  return learned.pitches.get(shape) ?? options.defaultPitch(shape);
}

function sameRange(a: RowRange, b: RowRange): boolean {
  return a.start === b.start && a.end === b.end;
}

export function useRowWindow(options: RowWindowOptions): RowWindow {
  const [range, setRange] = useState<RowRange>({ start: 0, end: INITIAL_ROWS });
  const [, setLearnedVersion] = useState(0);
  const rangeRef = useRef(range);
  const optionsRef = useRef(options);
  const learnedRef = useRef<Learned>({ pitches: new Map(), spacing: DEFAULT_SPACING_PX });
  const scrollerRef = useRef<HTMLElement | null>(null);
  const passesRef = useRef(0);

  // Of the committed rows, for reading the layout; a render uses its own options.
  const pitchOf = useCallback(
    (index: number) => pitchIn(learnedRef.current, optionsRef.current, index),
    [],
  );

  /** Reads what is laid out, learns pitches from it; the range it wants and whether it learned. */
  const survey = useCallback((): { next: RowRange; learned: boolean } | null => {
    const scroller = scrollerRef.current;
    if (!scroller) return null;
    const { count, shapeOf, isPlain } = optionsRef.current;
    const placed: Placed[] = [];
    const rows: MeasuredRow[] = [];
    for (const child of Array.from(scroller.children)) {
      if (!(child instanceof HTMLElement)) continue;
      const { gapStart, gapEnd, rowIndex, windowIndex } = child.dataset;
      if (gapStart !== undefined && gapEnd !== undefined) {
        placed.push({
          gap: true,
          start: Number(gapStart),
          end: Number(gapEnd),
          top: child.offsetTop,
        });
        continue;
      }
      const indexText = rowIndex ?? windowIndex;
      if (indexText === undefined) continue;
      const index = Number(indexText);
      const top = child.offsetTop;
      const height = child.offsetHeight;
      placed.push({ gap: false, index, top, bottom: top + height });
      rows.push({ index, top, height, shape: shapeOf(index), plain: isPlain(index) });
    }
    const measured = measurePitches(rows);
    const learned = learnedRef.current;
    let changed = false;
    for (const [shape, pitch] of measured.pitches) {
      const known = learned.pitches.get(shape);
      if (known === undefined || Math.abs(known - pitch) > 0.05) {
        learned.pitches.set(shape, pitch);
        changed = true;
      }
    }
    if (measured.spacing !== undefined && measured.spacing !== learned.spacing) {
      learned.spacing = measured.spacing;
      changed = true;
    }
    const top = scroller.scrollTop;
    const height = scroller.clientHeight;
    const next = nextRange(
      rangeRef.current,
      { top, bottom: top + height },
      Math.max(height, MIN_OVERSCAN_PX),
      placed,
      count,
      pitchOf,
    );
    return { next, learned: changed };
  }, [pitchOf]);

  const apply = useCallback((result: { next: RowRange; learned: boolean }, sync: boolean) => {
    const moved = !sameRange(result.next, rangeRef.current);
    if (!moved && !result.learned) return;
    const commit = () => {
      if (moved) {
        rangeRef.current = result.next;
        setRange(result.next);
      }
      if (result.learned) setLearnedVersion((version) => version + 1);
    };
    if (sync) flushSync(commit);
    else commit();
  }, []);

  // The latest options for the handlers, before any other effect reads them.
  useLayoutEffect(() => {
    optionsRef.current = options;
  });

  // Every commit may have changed the rows, the viewport or what a row looks like.
  useLayoutEffect(() => {
    if (passesRef.current >= MAX_SYNC_PASSES) return;
    const result = survey();
    if (!result) return;
    const before = rangeRef.current;
    apply(result, false);
    if (!sameRange(before, rangeRef.current) || result.learned) {
      passesRef.current += 1;
      requestAnimationFrame(() => {
        passesRef.current = 0;
      });
    }
  });

  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const ref = useCallback<RefCallback<HTMLElement>>((element) => {
    scrollerRef.current = element;
    setScroller(element);
  }, []);

  useEffect(() => {
    if (!scroller) return;
    const onChange = () => {
      passesRef.current = 0;
      const result = survey();
      if (result) apply(result, true);
    };
    scroller.addEventListener("scroll", onChange, { passive: true });
    const resize = new ResizeObserver(onChange);
    resize.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", onChange);
      resize.disconnect();
    };
  }, [scroller, survey, apply]);

  const renderRows = (renderRow: (index: number) => ReactNode): ReactNode[] => {
    const out: ReactNode[] = [];
    const spacing = learnedRef.current.spacing;
    const renderPitch = (index: number) => pitchIn(learnedRef.current, options, index);
    for (const piece of windowPieces(options.count, range, options.keep)) {
      if (!piece.gap) {
        for (let index = piece.start; index < piece.end; index++) out.push(renderRow(index));
        continue;
      }
      out.push(
        <div
          key={"gap-" + piece.start}
          className="row-gap"
          aria-hidden="true"
          data-gap-start={piece.start}
          data-gap-end={piece.end}
          style={{ height: gapHeight(piece.start, piece.end, renderPitch, spacing) + "px" }}
        />,
      );
    }
    return out;
  };

  return { ref, renderRows };
}
