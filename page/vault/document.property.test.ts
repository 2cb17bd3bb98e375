import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { normalizeVault, VaultShapeError } from "./document";

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const child of Object.values(value)) deepFreeze(child);
  }
  return value;
}

const loose = fc.oneof(fc.string(), fc.integer(), fc.boolean(), fc.constant(null), fc.jsonValue());
const itemLike = fc.record(
  {
    id: fc.oneof(fc.string(), fc.integer()),
    kind: fc.oneof(fc.constantFrom("snippet", "secret"), loose),
    label: loose,
    secret: loose,
    secretSegments: fc.oneof(fc.tuple(fc.string(), fc.string()), loose),
    folder: loose,
    pinned: loose,
    deletedAt: fc.oneof(fc.integer(), loose),
    snippetNumber: fc.oneof(fc.integer({ min: -5, max: 50 }), loose),
    snippetMeta: fc.oneof(fc.record({ priority: loose, stage: loose }), loose),
  },
  { requiredKeys: [] },
);
const vaultLike = fc.oneof(
  fc.jsonValue(),
  fc.array(fc.oneof(itemLike, loose), { maxLength: 6 }),
  fc.record(
    {
      items: fc.oneof(fc.array(fc.oneof(itemLike, itemLike, loose), { maxLength: 6 }), loose),
      nextSnippetNumber: fc.oneof(fc.integer(), loose),
      folders: fc.oneof(fc.dictionary(fc.string(), fc.array(fc.string())), loose),
      folderColors: fc.oneof(fc.dictionary(fc.string(), fc.string()), loose),
    },
    { requiredKeys: [] },
  ),
);

describe("normalizeVault over arbitrary stored values", () => {
  it("gives a document with an item list, or fails with VaultShapeError, and never changes its input", () => {
    fc.assert(
      fc.property(vaultLike, (value) => {
        deepFreeze(value);
        try {
          const data = normalizeVault(value);
          expect(Array.isArray(data.items)).toBe(true);
          for (const item of data.items) expect(typeof item).toBe("object");
        } catch (error) {
          expect(error).toBeInstanceOf(VaultShapeError);
        }
      }),
      { numRuns: 200 },
    );
  });

  it("is settled after one pass: a normalised document normalises to itself", () => {
    fc.assert(
      fc.property(vaultLike, (value) => {
        let once;
        try {
          once = normalizeVault(value);
        } catch {
          return;
        }
        // Compared as stored: JSON writes -0 as 0, so the stored form is what must settle.
        const stored = JSON.parse(JSON.stringify(once));
        expect(normalizeVault(structuredClone(stored))).toEqual(stored);
      }),
      { numRuns: 200 },
    );
  });
});
