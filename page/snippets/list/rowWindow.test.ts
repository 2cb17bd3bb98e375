import { describe, expect, it } from "vitest";
import {
  gapHeight,
  measurePitches,
  nextRange,
  rowAtOffset,
  windowPieces,
  type MeasuredRow,
  type Placed,
  type RowRange,
} from "./rowWindow";

const rows = (start: number, end: number) => ({ gap: false, start, end });
const gap = (start: number, end: number) => ({ gap: true, start, end });

describe("the rendered pieces of a long list", () => {
  it.each<[string, number, RowRange, number[], ReturnType<typeof rows>[]]>([
    ["the range alone, gap after", 100, { start: 0, end: 10 }, [], [rows(0, 10), gap(10, 100)]],
    ["a kept row inside the range", 100, { start: 0, end: 10 }, [3], [rows(0, 10), gap(10, 100)]],
    [
      "a kept row far above the range",
      100,
      { start: 50, end: 60 },
      [2],
      [gap(0, 2), rows(2, 3), gap(3, 50), rows(50, 60), gap(60, 100)],
    ],
    [
      "kept rows touching the range and each other merge",
      100,
      { start: 50, end: 60 },
      [60, 61, 49, 80, 80],
      [gap(0, 49), rows(49, 62), gap(62, 80), rows(80, 81), gap(81, 100)],
    ],
    [
      "a range past the end of a narrowed list",
      5,
      { start: 40, end: 70 },
      [0],
      [rows(0, 1), gap(1, 5)],
    ],
    [
      "kept indices outside the list are ignored",
      3,
      { start: 0, end: 30 },
      [-1, 3, 1.5],
      [rows(0, 3)],
    ],
    ["an empty list", 0, { start: 0, end: 30 }, [0], []],
  ])("%s", (_name, count, range, keep, expected) => {
    expect(windowPieces(count, range, keep)).toEqual(expected);
  });

  it("covers every index exactly once, in order", () => {
    const pieces = windowPieces(1000, { start: 400, end: 450 }, [999, 0, 451, 700]);
    const covered = pieces.flatMap((piece) =>
      Array.from({ length: piece.end - piece.start }, (_, i) => piece.start + i),
    );
    expect(covered).toEqual(Array.from({ length: 1000 }, (_, i) => i));
  });
});

describe("gaps and offsets", () => {
  // Rows of pitch 56 (54 px and 2 px between), a taller shape every tenth row.
  const pitch = (index: number) => (index % 10 === 9 ? 100 : 56);

  it("a gap is as tall as its rows less the space the next element keeps anyway", () => {
    expect(gapHeight(0, 3, pitch, 2)).toBe(56 * 3 - 2);
    expect(gapHeight(5, 11, pitch, 2)).toBe(56 * 5 + 100 - 2);
    expect(gapHeight(4, 4, pitch, 2)).toBe(0);
  });

  // Rows 0-2 rendered, then a gap for 3-9, then rows 10-11 rendered after it.
  const placed: Placed[] = [
    { gap: false, index: 0, top: 4, bottom: 58 },
    { gap: false, index: 1, top: 60, bottom: 114 },
    { gap: false, index: 2, top: 116, bottom: 170 },
    { gap: true, start: 3, end: 10, top: 172 },
    { gap: false, index: 10, top: 172 + 6 * 56 + 100, bottom: 172 + 6 * 56 + 100 + 54 },
    { gap: false, index: 11, top: 664, bottom: 718 },
  ];

  it.each([
    [0, 0],
    [57, 0],
    [58, 1],
    [172, 3],
    [172 + 56 * 2 + 1, 5],
    [172 + 56 * 6 + 99, 9],
    [172 + 56 * 6 + 101, 10],
    [717, 11],
    [5000, 12],
  ])("the row at offset %i is %i", (y, index) => {
    expect(rowAtOffset(placed, y, 12, pitch)).toBe(index);
  });
});

describe("the range for a viewport", () => {
  const pitch = () => 50;
  const count = 10_000;
  // What is laid out when rows start..end-1 are rendered after a gap (content starts at 0).
  const layout = (range: RowRange): Placed[] => {
    const placed: Placed[] = [];
    if (range.start > 0) placed.push({ gap: true, start: 0, end: range.start, top: 0 });
    for (let index = range.start; index < range.end; index++) {
      placed.push({ gap: false, index, top: index * 50, bottom: index * 50 + 48 });
    }
    if (range.end < count)
      placed.push({ gap: true, start: range.end, end: count, top: range.end * 50 });
    return placed;
  };
  const at = (current: RowRange, top: number, height = 500) =>
    nextRange(current, { top, bottom: top + height }, height, layout(current), count, pitch);

  it("renders the viewport with one viewport more on each side", () => {
    expect(at({ start: 0, end: 0 }, 0)).toEqual({ start: 0, end: 21 });
    // The first render's rows are kept while they cover the viewport well enough.
    expect(at({ start: 0, end: 30 }, 0)).toEqual({ start: 0, end: 30 });
    expect(at({ start: 0, end: 21 }, 5000)).toEqual({ start: 90, end: 121 });
  });

  it("keeps the range while it still covers half the overscan, then moves it", () => {
    const first = at({ start: 0, end: 21 }, 0);
    expect(at(first, 200)).toBe(first);
    expect(at(first, 300)).toEqual({ start: 0, end: 27 });
  });

  it("jumps to a far position at once, and stops at the end of the list", () => {
    expect(at({ start: 0, end: 21 }, 499_500)).toEqual({ start: 9980, end: 10_000 });
    expect(at({ start: 0, end: 21 }, 10_000 * 50 - 500)).toEqual({ start: 9980, end: 10_000 });
  });

  it("drops a range far larger than the viewport needs, and follows a list that shrank", () => {
    expect(at({ start: 0, end: 400 }, 0)).toEqual({ start: 0, end: 21 });
    const gapOnly: Placed[] = [{ gap: true, start: 0, end: 3, top: 0 }];
    const shrunk = (placed: Placed[]) =>
      nextRange({ start: 90, end: 121 }, { top: 0, bottom: 500 }, 500, placed, 3, pitch);
    expect(shrunk(gapOnly)).toEqual({ start: 0, end: 3 });
    // Nothing laid out yet: the rows are taken to start at the top.
    expect(shrunk([])).toEqual({ start: 0, end: 3 });
  });
});

describe("learning row pitches", () => {
  const row = (index: number, top: number, extra: Partial<MeasuredRow> = {}): MeasuredRow => ({
    index,
    top,
    height: 47,
    shape: "mini",
    plain: true,
    ...extra,
  });

  it("averages whole-pixel offsets over a run, so a fractional pitch does not drift", () => {
    // Rows 47.5 px apart, laid out at rounded offsets.
    const run = Array.from({ length: 21 }, (_, i) => row(i, Math.round(i * 47.5)));
    expect(measurePitches(run).pitches.get("mini")).toBeCloseTo(47.5, 5);
  });

  it("skips open rows, rows apart from each other and neighbours of another shape", () => {
    const measured = measurePitches([
      row(0, 0, { height: 54, shape: "snippet-row" }),
      row(1, 56, { height: 300, shape: "snippet-row", plain: false }),
      row(2, 360, { height: 54, shape: "snippet-row" }),
      row(3, 416, { height: 54, shape: "snippet-row" }),
      row(9, 900, { height: 54, shape: "snippet-row" }),
      row(10, 956, { height: 46, shape: "secret-row" }),
    ]);
    expect(measured.pitches).toEqual(new Map([["snippet-row", 56]]));
    expect(measured.spacing).toBe(2);
    expect(measurePitches([row(0, 0)]).spacing).toBeUndefined();
  });
});
