import { describe, expect, it } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { isQuotaError, saveMessages, trySave } from "./saveMessages";
import { isStorageNearlyFull, storageUsage } from "./storageBudget";

describe("quota errors", () => {
  const quota = new DOMException("full", "QuotaExceededError");
  it.each([
    ["a DOMException by name", quota, true],
    ["the older engine's name", { name: "NS_ERROR_DOM_QUOTA_REACHED" }, true],
    ["code 22", { code: 22 }, true],
    ["code 1014", { code: 1014 }, true],
    ["a cause", new Error("save", { cause: quota }), true],
    ["a cause's cause", new Error("a", { cause: new Error("b", { cause: quota }) }), true],
    [
      "a fourth level",
      new Error("a", { cause: new Error("b", { cause: new Error("c", { cause: quota }) }) }),
      false,
    ],
    ["a text cause", new Error("a", { cause: "QuotaExceededError" }), false],
    ["another error", new TypeError("x"), false],
    ["nothing", undefined, false],
  ])("recognises %s", (_name, error, expected) => {
    expect(isQuotaError(error)).toBe(expected);
  });

  it("turns a save into a result with the form's text", async () => {
    expect(await trySave(async () => undefined)).toEqual({ saved: true, error: "" });
    expect(await trySave(() => Promise.reject(quota))).toEqual({
      saved: false,
      error: saveMessages.storageFull,
    });
    expect(await trySave(() => Promise.reject(new Error("x")))).toEqual({
      saved: false,
      error: "保存失败，当前内容仍保留，请重试",
    });
  });
});

describe("storage budget", () => {
  it("counts names and values of the page's own keys only", () => {
    const storage = new MemoryStorage();
    storage.setItem("quillet.a", "12345");
    storage.setItem("quillet:refresh-context", "x".repeat(100));
    storage.setItem("other", "x".repeat(100));
    expect(storageUsage(storage)).toBe("quillet.a".length + 5);
  });

  it("is nearly full above 85 % of 5,000,000", () => {
    const storage = new MemoryStorage();
    const name = "quillet.x";
    storage.setItem(name, "x".repeat(4_250_000 - name.length));
    expect(isStorageNearlyFull(storage)).toBe(false);
    storage.setItem(name, "x".repeat(4_250_001 - name.length));
    expect(isStorageNearlyFull(storage)).toBe(true);
  });
});
