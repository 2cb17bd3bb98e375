import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseTotpInput } from "./parse";

const BASE32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
const secret = fc
  .array(fc.constantFrom(...BASE32), { minLength: 10, maxLength: 40 })
  .map((chars) => chars.join(""));
const piece = fc.oneof(
  fc.string(),
  fc.constantFrom(
    "SHA1",
    "sha256",
    "SHA512",
    "MD5",
    "6",
    "8",
    "9",
    "30",
    "5",
    "121",
    "%E0%A4%A",
    "%",
    ":",
  ),
);
const link = fc
  .record({
    scheme: fc.constantFrom("otpauth://", "OTPAUTH://", "otpauth:", "otpauth:///"),
    type: fc.constantFrom("totp", "TOTP", "hotp", ""),
    label: piece,
    secret: fc.oneof(secret, piece),
    issuer: piece,
    algorithm: piece,
    digits: piece,
    period: piece,
  })
  .map(
    (p) =>
      `${p.scheme}${p.type}/${p.label}?secret=${p.secret}&issuer=${p.issuer}` +
      `&algorithm=${p.algorithm}&digits=${p.digits}&period=${p.period}`,
  );

describe("parseTotpInput over arbitrary pasted text", () => {
  it("gives a usable account or fails with a message of its own", () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), secret, link), fc.string(), (text, fallback) => {
        try {
          const parsed = parseTotpInput(text, fallback);
          expect(parsed.secret).toMatch(/^[A-Z2-7]{16,}$/);
          expect([6, 7, 8]).toContain(parsed.digits);
          expect(
            Number.isInteger(parsed.period) && parsed.period >= 10 && parsed.period <= 120,
          ).toBe(true);
          expect(["SHA1", "SHA256", "SHA512"]).toContain(parsed.algorithm);
        } catch (error) {
          expect(error).toBeInstanceOf(Error);
          expect((error as Error).message).toMatch(/[\u4e00-\u9fff]/);
        }
      }),
      { numRuns: 400 },
    );
  });
});
