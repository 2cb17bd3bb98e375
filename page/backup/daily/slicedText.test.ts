// Daily files written before and after the text was built in slices must be
// byte for byte alike: every sliced form equals its one-call form.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { fromUtf8, utf8 } from "../../crypto/base64";
import { fromUtf8InSlices, stringifyInSlices, utf8InSlices } from "./slicedText";

const SLICE = 1 << 16;
const BYTES_SLICE = 1 << 18;
// Texts that cross the slice length with a surrogate pair, a lone surrogate or escapes at the cut.
const longTexts = [
  "a".repeat(SLICE - 1) + "😀" + "b".repeat(10),
  "a".repeat(SLICE - 1) + "\ud800" + "x" + '"\\\n\u0001' + "中".repeat(SLICE),
  "😀".repeat(SLICE + 3),
  "\udc00".repeat(SLICE + 1),
];

describe("sliced texts", () => {
  it("stringify a plain JSON value as JSON.stringify does, at any depth", async () => {
    await fc.assert(
      fc.asyncProperty(fc.jsonValue(), fc.integer({ min: 0, max: 6 }), async (value, depth) => {
        expect(await stringifyInSlices(value, depth)).toBe(JSON.stringify(value));
      }),
    );
    const file = { a: longTexts, b: { c: [undefined, () => 1, 1], d: undefined, e: null } };
    for (const depth of [0, 1, 2, 3]) {
      expect(await stringifyInSlices(file, depth)).toBe(JSON.stringify(file));
    }
  });

  it("encode and decode UTF-8 as one call does", async () => {
    for (const text of longTexts) {
      const bytes = utf8(text);
      expect(await utf8InSlices(text)).toEqual(bytes);
      if (!text.includes("\ud800") && !text.startsWith("\udc00")) {
        expect(await fromUtf8InSlices(bytes)).toBe(text);
      }
    }
    // A three-byte character across the decoding step's end.
    const across = "a".repeat(BYTES_SLICE - 1) + "中" + "b";
    expect(await fromUtf8InSlices(utf8(across))).toBe(fromUtf8(utf8(across)));
    const broken = utf8(across).slice(0, BYTES_SLICE);
    await expect(fromUtf8InSlices(broken)).rejects.toThrow();
    expect(() => fromUtf8(broken)).toThrow();
  });
});
