import { describe, expect, it } from "vitest";

describe("page build", () => {
  it("runs tests", () => {
    expect(1 + 1).toBe(2);
  });
});
