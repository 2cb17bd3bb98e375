import { describe, expect, it } from "vitest";
import { dailyBackupsToPrune, MemoryBackupStore } from "./memoryBackupStore";

const day = (n: number) => `quillet-auto-2026-12-${String(n).padStart(2, "0")}.json`;

describe("MemoryBackupStore", () => {
  it("prunes by the shell's rule: the saved file and later dates stay, older ones beyond keep go", () => {
    const cases: [string[], string, number, string[]][] = [
      [["b", "d", "a", "c"], "d", 2, ["b", "a"]],
      [["a"], "a", 7, []],
      [["a", "b", "c", "x", "y", "z"], "c", 2, ["a"]],
      [["c", "x", "y", "z"], "c", 2, []],
      [["a", "b", "c", "d", "e", "f", "g", "h"], "a", 7, []],
      [["a", "b", "c", "d", "e", "f", "g", "h", "i"], "i", 7, ["b", "a"]],
      [["a", "b"], "b", 1, ["a"]],
    ];
    for (const [names, saved, keep, pruned] of cases) {
      expect(dailyBackupsToPrune(names, saved, keep)).toEqual(pruned);
    }
  });

  it("keeps the newest seven daily files after a save, and leaves other names alone", async () => {
    const store = new MemoryBackupStore();
    store.files.set("notes.txt", "not a daily file");
    store.files.set(day(20), "a later date, left by a clock set back");
    for (let n = 1; n <= 9; n++) await store.save(day(n), String(n));
    expect([...store.files.keys()].sort()).toEqual(
      [...[3, 4, 5, 6, 7, 8, 9, 20].map(day), "notes.txt"].sort(),
    );
  });
});
