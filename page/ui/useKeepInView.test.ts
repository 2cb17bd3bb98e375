import { describe, expect, it } from "vitest";
import { inViewShift, type Span } from "./useKeepInView";

const view: Span = { top: 100, bottom: 600 };
const span = (top: number, bottom: number): Span => ({ top, bottom });

describe("the shift that shows what was opened", () => {
  it.each([
    ["inside the view: nothing", [span(200, 400)], 0, 0],
    ["running under the bottom: up by the overlap and the margin", [span(400, 650)], 6, 56],
    ["above the top: down to it", [span(60, 300)], 6, -46],
    ["taller than the view: its top to the top", [span(300, 900)], 6, 194],
    ["tile and card too tall together: the card whole", [span(150, 700), span(260, 700)], 6, 106],
    ["neither fits: the last one's top", [span(150, 800), span(200, 800)], 6, 94],
    ["a fraction of a pixel under the bottom: a whole pixel", [span(450, 600.6)], 0, 1],
    ["a fraction above the top: a whole pixel", [span(99.6, 300)], 0, -1],
  ])("%s", (_, spans, margin, shift) => {
    expect(inViewShift(spans, view, margin)).toBe(shift);
  });
});
