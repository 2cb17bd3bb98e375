import { describe, expect, it } from "vitest";
import { nextCycleIndex } from "./dialogKeys";

describe("nextCycleIndex", () => {
  it.each([
    [0, 0, false, -1],
    [-1, 0, true, -1],
    [-1, 3, false, 0],
    [-1, 3, true, 2],
    [0, 3, true, 2],
    [2, 3, false, 0],
    [1, 3, false, -1],
    [1, 3, true, -1],
    [0, 1, false, 0],
    [0, 1, true, 0],
  ])("current %i of %i, shift %s -> %i", (current, count, shift, expected) => {
    expect(nextCycleIndex(current, count, shift)).toBe(expected);
  });
});
