import { describe, expect, it } from "vitest";
import { fromBase64, toBase64 } from "./base64";

describe("base64", () => {
  it("round-trips bytes across the slice boundary", () => {
    const bytes = new Uint8Array(70001).map((_, i) => (i * 31) & 0xff);
    const text = toBase64(bytes);
    expect(text).toBe(Buffer.from(bytes).toString("base64"));
    expect(fromBase64(text)).toEqual(bytes);
    expect(toBase64(new Uint8Array())).toBe("");
  });

  it.each(["abc", "ab=c", "a-b_", "YQ", "YQ===", " YQ==", "YQ==\n"])("refuses %j", (text) => {
    expect(() => fromBase64(text)).toThrow();
  });
});
