import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../crypto/testing/memoryStorage";
import { KEY_THEME } from "../vault/storageKeys";
import { FakeMirrorShell } from "../vault/testing/fakeMirror";
import { readPreference, writePreference } from "./preferences";

function fakeStorage(values: Record<string, string>, fails = false): Storage {
  return {
    getItem: (key: string) => {
      if (fails) throw new Error("denied");
      return Object.hasOwn(values, key) ? values[key]! : null;
    },
  } as Storage;
}

afterEach(() => vi.unstubAllGlobals());

describe("readPreference", () => {
  it.each([
    ["Dark", ["system", "light", "dark"], "system", "system"],
    ["dark", ["system", "light", "dark"], "system", "dark"],
    ["30", [0, 7, 30, 90], 7, 30],
    ["45", [0, 7, 30, 90], 7, 7],
    ["0", [0, 7, 30, 90], 7, 0],
  ] as const)("stored %s reads as %s", (stored, allowed, fallback, expected) => {
    vi.stubGlobal("localStorage", fakeStorage({ k: stored }));
    expect(readPreference<string | number>("k", allowed, fallback)).toBe(expected);
  });

  it("gives the default for a missing key and for a storage error", () => {
    vi.stubGlobal("localStorage", fakeStorage({}));
    expect(readPreference("k", [0, 7], 7)).toBe(7);
    vi.stubGlobal("localStorage", fakeStorage({ k: "0" }, true));
    expect(readPreference("k", [0, 7], 7)).toBe(7);
  });
});

describe("writePreference", () => {
  it("brings the shell's storage mirror up to date without waiting for another save", async () => {
    const storage = new MemoryStorage();
    const shell = new FakeMirrorShell();
    vi.stubGlobal("localStorage", storage);
    vi.stubGlobal("quilletDesktop", shell.bridge());
    writePreference(KEY_THEME, "dark");
    expect(storage.getItem(KEY_THEME)).toBe("dark");
    for (let round = 0; round < 1000 && !shell.file(); round += 1) {
      await new Promise((resolve) => setImmediate(resolve));
    }
    expect(shell.file()?.records[KEY_THEME]).toBe("dark");
  });
});
