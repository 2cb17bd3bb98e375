import { describe, expect, it } from "vitest";
import {
  isScrolled,
  maxScrollOf,
  railPageTarget,
  thumbDragScroll,
  thumbGeometry,
} from "./scrollFrameMath";

const measures = (contentHeight: number, visibleHeight = 500, scrollTop = 0, railHeight = 482) => ({
  scrollTop,
  contentHeight,
  visibleHeight,
  railHeight,
});

describe("scroll frame measures", () => {
  it.each([
    [500, 0],
    [501, 0],
    [501.5, 1.5],
    [900, 400],
  ])("content %d px in a 500 px view scrolls at most %d px", (content, expected) => {
    expect(maxScrollOf(content, 500)).toBe(expected);
  });

  it("has no thumb while the overflow is 1 px or less, nor without a rail or content", () => {
    expect(thumbGeometry(measures(501))).toBeNull();
    expect(thumbGeometry(measures(900, 500, 0, 0))).toBeNull();
    expect(thumbGeometry(measures(0, 0))).toBeNull();
    expect(thumbGeometry(measures(502))).not.toBeNull();
  });

  it("sizes the thumb by the visible share and never below 24 px", () => {
    expect(thumbGeometry(measures(1000, 500, 0, 400))).toEqual({ height: 200, offset: 0 });
    expect(thumbGeometry(measures(1_000_000, 500, 0, 400))?.height).toBe(24);
    // A rail shorter than the minimum gives the whole rail to the thumb.
    expect(thumbGeometry(measures(1_000_000, 500, 0, 20))?.height).toBe(20);
  });

  it("places the thumb by the scroll ratio, clamped and to one decimal", () => {
    expect(thumbGeometry(measures(1000, 500, 500, 400))?.offset).toBe(200);
    expect(thumbGeometry(measures(1000, 500, 9999, 400))?.offset).toBe(200);
    expect(thumbGeometry(measures(1000, 500, -20, 400))?.offset).toBe(0);
    expect(thumbGeometry(measures(1300, 500, 100, 401))?.offset).toBe(30.9);
  });

  it("shows the shade from 1 px of scroll but not at 0.5 px", () => {
    expect(isScrolled(0)).toBe(false);
    expect(isScrolled(0.5)).toBe(false);
    expect(isScrolled(1)).toBe(true);
  });
});

describe("scroll frame rail", () => {
  it("pages by 90 % of the view, held inside the scroll range", () => {
    expect(railPageTarget(0, 500, 5000, 1)).toBe(450);
    expect(railPageTarget(1000, 500, 5000, -1)).toBe(550);
    expect(railPageTarget(100, 500, 5000, -1)).toBe(0);
    expect(railPageTarget(4800, 500, 5000, 1)).toBe(5000);
    expect(railPageTarget(0, 0.4, 5000, 1)).toBe(1);
  });

  it("moves the list by the thumb's share of the free rail", () => {
    expect(thumbDragScroll(100, 30, 1000, 400, 100)).toBe(200);
    expect(thumbDragScroll(100, -500, 1000, 400, 100)).toBe(0);
    expect(thumbDragScroll(100, 5000, 1000, 400, 100)).toBe(1000);
    expect(thumbDragScroll(100, 30, 1000, 24, 24)).toBe(100);
  });
});
