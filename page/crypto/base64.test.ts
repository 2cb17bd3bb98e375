import { describe, expect, it } from "vitest";
import { fromBase64, toBase64 } from "./base64";

describe("base64", () => {
  it.each([0, 1, 2, 3, 4, 5, 70001])("round-trips %i bytes", (length) => {
    const bytes = new Uint8Array(length).map((_, i) => (i * 131 + 7) & 0xff);
    const text = toBase64(bytes);
    expect(text).toBe(Buffer.from(bytes).toString("base64"));
    expect(Buffer.from(fromBase64(text)).equals(bytes)).toBe(true);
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
