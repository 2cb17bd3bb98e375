import { beforeEach, describe, expect, it, vi } from "vitest";
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { MemoryStorage } from "../../storage/testing/memoryStorage";
import { openTotpStore } from "../../crypto/totpStore";
import { saveSiteOverride, setEntriesTrashed, trashedToast } from "./listActions";

vi.mock("../../crypto/params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../crypto/params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

const KEY = "list-actions-key";
let storage: MemoryStorage;

type Stored = { id: string; type: string; trashedAt?: number } & Record<string, unknown>;
type StoredCode = { id: string; issuer: string; name: string; secret: string; trashedAt?: number };

const items = () => openAccountItemStore<Stored>(KEY, storage).list();

beforeEach(async () => {
  storage = new MemoryStorage();
  await openAccountItemStore<Stored>(KEY, storage).replaceAll([
    { type: "login", id: "a", name: "A", trashedAt: 5 },
    { type: "payment", id: "b", name: "B" },
    { type: "mark", id: "mark:login:a", target: "login:a", site: "旧站", updatedAt: 1 },
  ]);
  await openTotpStore<StoredCode>(KEY, storage).replaceAll([
    { id: "t", issuer: "X", name: "x", secret: "JBSWY3DPEHPK3PXP" },
  ]);
});

describe("site overrides", () => {
  it("stores the trimmed text cut to 40 code points over the earlier mark", async () => {
    const long = "  " + "😀".repeat(45) + "  ";
    await saveSiteOverride(KEY, { target: "login:a" }, long, 9, storage);
    const marks = (await items()).filter((item) => item.type === "mark");
    expect(marks).toEqual([
      { type: "mark", id: "mark:login:a", target: "login:a", site: "😀".repeat(40), updatedAt: 9 },
    ]);
  });

  it("removes the mark for an empty text and leaves the records", async () => {
    await saveSiteOverride(KEY, { target: "login:a" }, "   ", 9, storage);
    expect((await items()).map((item) => item.id)).toEqual(["a", "b"]);
  });
});

describe("trash", () => {
  it("sets and clears trashedAt in both stores", async () => {
    const chosen = [
      { id: "b", tab: "payment" as const },
      { id: "t", tab: "totp" as const },
    ];
    await setEntriesTrashed(KEY, chosen, 7, storage);
    expect((await items()).map((item) => [item.id, item.trashedAt])).toEqual([
      ["a", 5],
      ["b", 7],
      ["mark:login:a", undefined],
    ]);
    expect((await openTotpStore<StoredCode>(KEY, storage).list())[0].trashedAt).toBe(7);
    await setEntriesTrashed(KEY, [{ id: "a", tab: "login" }, ...chosen], undefined, storage);
    expect((await items()).some((item) => "trashedAt" in item)).toBe(false);
  });

  it.each([
    [1, "已移到回收站，可以恢复"],
    [3, "已把 3 条移到回收站，可以恢复"],
  ])("words the toast for %i", (count, text) => {
    expect(trashedToast(count)).toBe(text);
  });
});
