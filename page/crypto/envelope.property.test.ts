import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseEnvelope } from "./envelope";
import { MAX_FILE_ITERATIONS } from "./params";
import { isWrappedText, unwrapText } from "./wrappedText";

const field = fc.oneof(fc.string(), fc.integer(), fc.double(), fc.boolean(), fc.constant(null));
const envelopeLike = fc.record(
  {
    version: fc.oneof(fc.constantFrom(1, 2), field),
    salt: field,
    iv: field,
    ciphertext: field,
    iterations: fc.oneof(
      fc.integer({ min: -2, max: 2_000_000 }),
      fc.integer({ min: MAX_FILE_ITERATIONS - 2, max: 2_000_000_000 }),
      field,
    ),
    updatedAt: field,
  },
  { requiredKeys: [] },
);
const storedText = fc.oneof(
  fc.string(),
  fc.jsonValue().map((value) => JSON.stringify(value)),
  envelopeLike.map((value) => JSON.stringify(value)),
);

function isJson(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

describe("stored envelope text", () => {
  it("parses to a well-typed envelope or fails with the malformed-envelope error (a syntax error only for non-JSON)", () => {
    fc.assert(
      fc.property(storedText, (text) => {
        try {
          const envelope = parseEnvelope(text);
          expect(envelope.version).toBe(1);
          expect(typeof envelope.salt).toBe("string");
          expect(typeof envelope.iv).toBe("string");
          expect(typeof envelope.ciphertext).toBe("string");
          expect(Number.isSafeInteger(envelope.iterations) && envelope.iterations >= 1).toBe(true);
          expect(envelope.iterations).toBeLessThanOrEqual(MAX_FILE_ITERATIONS);
          expect(parseEnvelope(JSON.stringify(envelope))).toEqual(envelope);
        } catch (error) {
          if (isJson(text)) expect((error as Error).message).toBe("Stored envelope is malformed");
          else expect(error).toBeInstanceOf(SyntaxError);
        }
      }),
      { numRuns: 400 },
    );
  });
});

describe("wrapped text records", () => {
  const wrappedLike = fc.record(
    { version: fc.oneof(fc.constant(2), field), iv: field, ciphertext: field },
    { requiredKeys: [] },
  );
  const value = fc.oneof(
    fc.anything(),
    fc.string(),
    wrappedLike.map((record) => JSON.stringify(record)),
  );

  it("are recognised without throwing, only for version 2 with text iv and ciphertext", () => {
    fc.assert(
      fc.property(value, (candidate) => {
        const recognised = isWrappedText(candidate);
        if (!recognised) return;
        const record = JSON.parse(candidate as string) as Record<string, unknown>;
        expect(record.version).toBe(2);
        expect(typeof record.iv).toBe("string");
        expect(typeof record.ciphertext).toBe("string");
      }),
      { numRuns: 400 },
    );
  });

  it("refuse to unwrap anything that is not a wrapped record, with their own message", async () => {
    await fc.assert(
      fc.asyncProperty(value, async (candidate) => {
        if (typeof candidate !== "string" || isWrappedText(candidate)) return;
        await expect(unwrapText(candidate, "some-key")).rejects.toThrow(
          "Stored value is not a wrapped text",
        );
      }),
      { numRuns: 200 },
    );
  });
});
