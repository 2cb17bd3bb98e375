import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { fromBase64, toBase64, toBase64Fallback, utf8View } from "./base64";

describe("base64", () => {
  it.each([0, 1, 2, 3, 4, 5, 70001])("round-trips %i bytes", (length) => {
    const bytes = new Uint8Array(length).map((_, i) => (i * 131 + 7) & 0xff);
    const text = toBase64(bytes);
    expect(text).toBe(Buffer.from(bytes).toString("base64"));
    expect(Buffer.from(fromBase64(text)).equals(bytes)).toBe(true);
  });

  it("encodes in script exactly as Node does, for any bytes", () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 300 }), fc.nat(3), (bytes, skip) => {
        // A view that starts inside its buffer, as cipher output slices do.
        const view = bytes.subarray(Math.min(skip, bytes.length));
        const expected = Buffer.from(view).toString("base64");
        expect(toBase64Fallback(view)).toBe(expected);
        expect(toBase64(view)).toBe(expected);
      }),
      { numRuns: 500 },
    );
  });

  it("decodes texts of vault size", () => {
    const bytes = new Uint8Array(8_000_000).fill(0xa5);
    expect(Buffer.from(fromBase64(toBase64(bytes))).equals(bytes)).toBe(true);
  });

  it.each(["abc", "ab=c", "a-b_", "YQ", "YQ===", " YQ==", "YQ==\n", "Y=Q=", "=YQ="])(
    "refuses %j",
    (text) => {
      expect(() => fromBase64(text)).toThrow();
    },
  );
});

describe("utf8View", () => {
  // Arbitrary UTF-16 code units: astral pairs, lone surrogates and controls.
  const anyText = fc.string({
    unit: fc.integer({ min: 0, max: 0xffff }).map((unit) => String.fromCharCode(unit)),
  });

  it("holds the bytes TextEncoder gives", () => {
    fc.assert(
      fc.property(fc.oneof(anyText, fc.string({ unit: "binary" })), (text) => {
        expect(Buffer.from(utf8View(text)).equals(new TextEncoder().encode(text))).toBe(true);
      }),
      { numRuns: 500 },
    );
  });
});
