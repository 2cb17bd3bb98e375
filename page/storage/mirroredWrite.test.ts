import { describe, expect, it } from "vitest";
import type { QuilletDesktop } from "../bridge/desktop";
import { setItemMirrored } from "./mirroredWrite";
import { KEY_THEME } from "./storageKeys";
import { MemoryStorage } from "./testing/memoryStorage";

// No mirror is registered in this file: the page registers vault/'s at start.
describe("a mirrored write before any mirror is registered", () => {
  it("is refused where the shell keeps a mirror, and is a plain write where none is kept", async () => {
    const keeping: QuilletDesktop = { mirrorSave: () => Promise.resolve() };
    const cases: [string, QuilletDesktop | undefined, string | null][] = [
      ["a shell with a mirror", keeping, null],
      ["a shell without one", {}, "dark"],
      ["a plain browser", undefined, "dark"],
    ];
    for (const [name, bridge, stored] of cases) {
      const storage = new MemoryStorage();
      const write = setItemMirrored(storage, KEY_THEME, "dark", bridge);
      if (stored === null) await expect(write, name).rejects.toThrow("not registered");
      else await write;
      expect(storage.getItem(KEY_THEME), name).toBe(stored);
    }
  });
});
