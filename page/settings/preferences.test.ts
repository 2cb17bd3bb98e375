import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../crypto/testing/memoryStorage";
import { KEY_THEME } from "../vault/storageKeys";
import { FakeMirrorShell } from "../vault/testing/fakeMirror";
import {
  closeBehaviors,
  miniHidePolicies,
  readPreference,
  themes,
  writePreference,
} from "./preferences";

function fakeStorage(values: Record<string, string>, fails = false): Storage {
  return {
    getItem: (key: string) => {
      if (fails) throw new Error("denied");
      return Object.hasOwn(values, key) ? values[key]! : null;
    },
  } as Storage;
}

afterEach(() => vi.unstubAllGlobals());

describe("the words pushed to the shell", () => {
  // The shell's tests read the same table (tests/shell/preference_words_test.cpp).
  const words = JSON.parse(
    readFileSync(
      resolve(import.meta.dirname, "../../tests/fixtures/settings/preference-words.json"),
      "utf8",
    ),
  ) as Record<"theme" | "closeBehavior" | "miniHidePolicy", string[]>;

  it.each([
    ["theme", themes],
    ["closeBehavior", closeBehaviors],
    ["miniHidePolicy", miniHidePolicies],
  ] as const)("are the table's %s words", (name, allowed) => {
    expect([...allowed].sort()).toEqual([...words[name]].sort());
  });
});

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
  it("settles once the shell's mirror holds the value, and a refused one leaves the old value", async () => {
    const storage = new MemoryStorage();
    const shell = new FakeMirrorShell();
    vi.stubGlobal("localStorage", storage);
    vi.stubGlobal("quilletDesktop", shell.bridge());
    await writePreference(KEY_THEME, "dark");
    expect(storage.getItem(KEY_THEME)).toBe("dark");
    expect(shell.file()?.records[KEY_THEME]).toBe("dark");

    shell.failWith = "no-space";
    await expect(writePreference(KEY_THEME, "light")).rejects.toMatchObject({
      name: "QuotaExceededError",
    });
    expect(storage.getItem(KEY_THEME)).toBe("dark");
    expect(shell.file()?.records[KEY_THEME]).toBe("dark");
  });
});
