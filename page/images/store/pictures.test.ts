import { describe, expect, it } from "vitest";
import { thumbnailSize } from "./pictures";

describe("thumbnailSize", () => {
  it.each([
    [{ width: 640, height: 320 }, 10, { width: 320, height: 160 }],
    [{ width: 200, height: 100 }, 50_000, undefined],
    [{ width: 200, height: 100 }, 60_000, { width: 200, height: 100 }],
    [{ width: 320, height: 320 }, 59_999, undefined],
    [{ width: 3000, height: 2 }, 10, { width: 320, height: 1 }],
  ])("%j of %i bytes gives %j", (size, bytes, expected) => {
    expect(thumbnailSize(size, bytes)).toEqual(expected);
  });
});
