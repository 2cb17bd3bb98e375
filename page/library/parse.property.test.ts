// A library file comes from a company server or a file the user picks: any
// text is either read into well-formed phrases or refused with the library's
// message, and a refused text changes nothing stored.
import fc from "fast-check";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage, storageSnapshot } from "../storage/testing/memoryStorage";
import { createVaultStore } from "../vault/vaultStore";
import { applyLibrary } from "./apply";
import { NOT_A_LIBRARY } from "./messages";
import { LibraryFormatError, parseLibrary } from "./parse";

vi.mock("../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const loose = fc.oneof(fc.string(), fc.integer(), fc.boolean(), fc.constant(null), fc.jsonValue());
const text = fc.oneof(fc.constantFrom("", "  ", " a ", "{name}", "询盘"), fc.string());
const entryLike = fc.record(
  {
    id: fc.oneof(fc.constantFrom("a", " a", "b"), text, loose),
    label: fc.oneof(text, loose),
    secret: fc.oneof(text, loose),
    folder: fc.oneof(fc.constantFrom("报价成交", "客户跟进", "nope"), loose),
    rawProduct: fc.oneof(text, loose),
    productGroups: fc.oneof(fc.array(fc.oneof(text, loose), { maxLength: 3 }), loose),
    placeholders: fc.oneof(fc.array(fc.oneof(text, loose), { maxLength: 3 }), loose),
    requiredInputs: fc.oneof(fc.array(fc.oneof(text, loose), { maxLength: 3 }), loose),
    requiresVerification: loose,
    scene: fc.oneof(text, loose),
  },
  { requiredKeys: [] },
);
const entries = fc.array(fc.oneof(entryLike, entryLike, loose), { maxLength: 6 });
const libraryText = fc.oneof(
  fc.string(),
  fc.jsonValue().map((value) => JSON.stringify(value)),
  entries.map((list) => JSON.stringify(list)),
  fc
    .record(
      {
        format: fc.oneof(fc.constant("quillet-shared-library"), loose),
        items: fc.oneof(entries, loose),
      },
      { requiredKeys: [] },
    )
    .map((document) => JSON.stringify(document)),
);

function entryCount(text: string): number {
  const document: unknown = JSON.parse(text);
  const list = Array.isArray(document) ? document : (document as { items: unknown[] }).items;
  return list.length;
}

describe("company library files", () => {
  it("give phrases with an id, a label and a text, or are refused with the library message", () => {
    fc.assert(
      fc.property(libraryText, (candidate) => {
        let parsed;
        try {
          parsed = parseLibrary(candidate);
        } catch (error) {
          expect(error).toBeInstanceOf(LibraryFormatError);
          expect((error as Error).message).toBe(NOT_A_LIBRARY);
          return;
        }
        const ids = parsed.items.map((item) => item.id);
        expect(new Set(ids).size).toBe(ids.length);
        for (const item of parsed.items) {
          for (const field of [item.id, item.label, item.secret, item.folder, item.scene]) {
            expect(typeof field === "string" && field !== "" && field === field.trim()).toBe(true);
          }
          for (const list of [item.productGroups, item.placeholders, item.requiredInputs]) {
            expect(list.every((entry) => typeof entry === "string" && entry !== "")).toBe(true);
          }
          expect(typeof item.requiresVerification).toBe("boolean");
        }
        expect(parsed.items.length + parsed.skipped).toBe(entryCount(candidate));
      }),
      { numRuns: 400 },
    );
  });

  describe("synced into the vault", () => {
    let storage: MemoryStorage;
    beforeEach(() => {
      storage = new MemoryStorage();
      vi.stubGlobal("localStorage", storage);
      vi.stubGlobal("indexedDB", new IDBFactory());
    });
    afterEach(() => vi.unstubAllGlobals());

    it("a refused text leaves every stored byte as it was", async () => {
      const store = createVaultStore({ storage, lifecycle: {} });
      expect((await store.loadVaultOnStart()).ok).toBe(true);
      await applyLibrary(
        store,
        JSON.stringify([{ id: "co-1", label: "报价", secret: "价格 {price}" }]),
      );
      const refusedText = libraryText.filter((candidate) => {
        try {
          parseLibrary(candidate);
          return false;
        } catch {
          return true;
        }
      });
      const before = storageSnapshot(storage);
      const writes = storage.writes.length;

      await fc.assert(
        fc.asyncProperty(refusedText, async (candidate) => {
          await expect(applyLibrary(store, candidate)).rejects.toThrow(NOT_A_LIBRARY);
        }),
        { numRuns: 150 },
      );

      expect(storage.writes.length).toBe(writes);
      expect(storageSnapshot(storage)).toBe(before);
    });
  });
});
