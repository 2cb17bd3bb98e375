import { afterEach, describe, expect, it, vi } from "vitest";
import { generatePassword, PASSWORD_CLASSES, randomIndex } from "./generator";

afterEach(() => vi.restoreAllMocks());

describe("generatePassword", () => {
  it.each([
    [undefined, 16],
    [5, 8],
    [100, 64],
    [12.9, 12],
  ])("length %s gives %i characters of every class", (length, expected) => {
    for (let round = 0; round < 20; round++) {
      const password = generatePassword(length);
      expect(password).toHaveLength(expected);
      for (const set of PASSWORD_CLASSES)
        expect([...password].some((c) => set.includes(c))).toBe(true);
      expect(password).not.toMatch(/[lIO01]/);
    }
  });
});

describe("randomIndex", () => {
  it("redraws values past the last full multiple of n", () => {
    const n = 10;
    const limit = Math.floor(2 ** 32 / n) * n;
    const values = [limit, 2 ** 32 - 1, 37];
    const spy = vi.spyOn(crypto, "getRandomValues").mockImplementation((array: ArrayBufferView) => {
      (array as Uint32Array)[0] = values.shift() ?? 0;
      return array;
    });
    expect(randomIndex(n)).toBe(7);
    expect(spy).toHaveBeenCalledTimes(3);
  });

  it("stays in range", () => {
    for (let i = 0; i < 200; i++) expect(randomIndex(3)).toBeLessThan(3);
  });
});
