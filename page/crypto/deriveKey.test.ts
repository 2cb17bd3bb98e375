import { afterEach, describe, expect, it, vi } from "vitest";
import { deriveKey } from "./deriveKey";

const salt = new Uint8Array(16).fill(7);
const ITERATIONS = 1000;

afterEach(() => {
  vi.restoreAllMocks();
});

describe("deriveKey", () => {
  it("shares one derivation between concurrent requests", async () => {
    const derive = vi.spyOn(crypto.subtle, "deriveKey");
    const [a, b] = await Promise.all([
      deriveKey("shared", salt, ITERATIONS),
      deriveKey("shared", salt, ITERATIONS),
    ]);
    expect(a).toBe(b);
    expect(derive).toHaveBeenCalledTimes(1);
  });

  it("keeps the 16 most recently used keys", async () => {
    const derive = vi.spyOn(crypto.subtle, "deriveKey");
    const secrets = Array.from({ length: 16 }, (_, i) => `lru-${i}`);
    for (const secret of secrets) await deriveKey(secret, salt, ITERATIONS);
    // A hit makes lru-0 the most recent, so lru-1 is the one evicted next.
    await deriveKey("lru-0", salt, ITERATIONS);
    await deriveKey("lru-16", salt, ITERATIONS);
    expect(derive).toHaveBeenCalledTimes(17);
    await deriveKey("lru-0", salt, ITERATIONS);
    expect(derive).toHaveBeenCalledTimes(17);
    await deriveKey("lru-1", salt, ITERATIONS);
    expect(derive).toHaveBeenCalledTimes(18);
  });

  it("tells salts and iteration counts apart", async () => {
    const derive = vi.spyOn(crypto.subtle, "deriveKey");
    await deriveKey("params", salt, ITERATIONS);
    await deriveKey("params", new Uint8Array(16).fill(8), ITERATIONS);
    await deriveKey("params", salt, ITERATIONS + 1);
    expect(derive).toHaveBeenCalledTimes(3);
  });

  it("does not cache a failed derivation", async () => {
    const derive = vi.spyOn(crypto.subtle, "deriveKey");
    await expect(deriveKey("failing", salt, 0)).rejects.toThrow();
    await expect(deriveKey("failing", salt, 0)).rejects.toThrow();
    expect(derive).toHaveBeenCalledTimes(2);
  });
});
