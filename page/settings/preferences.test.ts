import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../storage/testing/memoryStorage";
import { KEY_THEME } from "../storage/storageKeys";
import { FakeMirrorShell } from "../vault/testing/fakeMirror";
import { preferenceTable } from "./preferenceTable";
import { readPreference, readPreferences, writePreference } from "./preferences";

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
  // The shell's tests read the same fixture (tests/shell/preference_words_test.cpp).
  const { about: _about, ...fixture } = JSON.parse(
    readFileSync(
      resolve(import.meta.dirname, "../../tests/fixtures/settings/preference-words.json"),
      "utf8",
    ),
  ) as Record<string, string[]>;
  const pushed = preferenceTable.filter((row) => "push" in row);

  it("are in the fixture for each pushed preference, and only for those", () => {
    expect(pushed).not.toHaveLength(0);
    expect(Object.keys(fixture).sort()).toEqual(pushed.map((row) => row.field).sort());
  });

  it.each(pushed.map((row) => [row.field, row.words] as const))(
    "are the fixture's %s words",
    (field, words) => {
      expect([...words].sort()).toEqual([...(fixture[field] ?? [])].sort());
    },
  );
});

describe("the preference table", () => {
  it("gives each preference one row, a key of its own and a fallback among its words", () => {
    expect(new Set(preferenceTable.map((row) => row.field)).size).toBe(preferenceTable.length);
    expect(new Set(preferenceTable.map((row) => row.key)).size).toBe(preferenceTable.length);
    for (const row of preferenceTable) {
      expect(row.words as readonly (string | number)[], row.field).toContain(row.fallback);
    }
  });

  it("reads each row from its key, and the fallback where nothing fits", () => {
    const stored = Object.fromEntries(
      preferenceTable.map((row) => [row.key, String(row.words.at(-1))]),
    );
    vi.stubGlobal("localStorage", fakeStorage(stored));
    expect(readPreferences()).toEqual(
      Object.fromEntries(preferenceTable.map((row) => [row.field, row.words.at(-1)])),
    );
    vi.stubGlobal("localStorage", fakeStorage({}));
    expect(readPreferences()).toEqual(
      Object.fromEntries(preferenceTable.map((row) => [row.field, row.fallback])),
    );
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
