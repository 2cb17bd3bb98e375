import { describe, expect, it } from "vitest";
import { centredScrollLeft, isDragDistance } from "./tabStripMath";

describe("tab strip", () => {
  it.each([
    // tab left, tab width, strip left, strip width, scroll → target
    [300, 60, 10, 200, 0, 220],
    [300, 60, 10, 200, 50, 270],
    [40, 60, 10, 200, 0, 0],
    [110, 60, 10, 200, 0, 30],
  ])(
    "centres a tab at %d (w %d) in a strip at %d (w %d) scrolled %d on %d",
    (tl, tw, sl, sw, sc, out) => {
      expect(centredScrollLeft(tl, tw, sl, sw, sc)).toBe(out);
    },
  );

  it("starts dragging at 4 px of sideways travel", () => {
    expect(isDragDistance(3)).toBe(false);
    expect(isDragDistance(-3.9)).toBe(false);
    expect(isDragDistance(4)).toBe(true);
    expect(isDragDistance(-4)).toBe(true);
  });
});
