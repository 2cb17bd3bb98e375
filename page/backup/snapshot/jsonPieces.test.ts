// A backup's bytes must be what JSON.stringify and UTF-8 give, however the text was put together.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { utf8 } from "../../crypto/base64";
import { encodeBinary } from "./binary";
import { jsonUtf8 } from "./jsonPieces";

const expected = (value: unknown) => utf8(JSON.stringify(value));

describe("JSON written piece by piece as UTF-8", () => {
  it("gives JSON.stringify's bytes, encoded pictures included, at any depth", () => {
    const records = fc.array(
      fc.record({
        id: fc.string(),
        bytes: fc.uint8Array({ maxLength: 200 }),
        note: fc.jsonValue(),
      }),
      { maxLength: 4 },
    );
    fc.assert(
      fc.property(fc.jsonValue(), records, fc.integer({ min: 0, max: 6 }), (json, list, depth) => {
        const value = { json, store: { blobs: list.map(encodeBinary) } };
        expect(jsonUtf8(value, depth)).toEqual(expected(value));
      }),
    );
  });

  it("escapes a look-alike it did not encode, and grows past a mostly non-ASCII text", () => {
    const forged = { $b64: 'QUJD"}],"x":"' };
    const wide = { text: "中".repeat(3000) + "😀\ud800" + "é".repeat(70_000), forged };
    for (const depth of [0, 3]) expect(jsonUtf8(wide, depth)).toEqual(expected(wide));
  });
});
