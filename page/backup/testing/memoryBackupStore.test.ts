import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { dailyBackupsToPrune, MemoryBackupStore } from "./memoryBackupStore";

interface PruneCase {
  note: string;
  names: string[];
  saved: string;
  keep: number;
  pruned: string[];
}

// The same cases as the shell's tests (tests/shell/backup_commands_test.cpp).
const pruneCases = (
  JSON.parse(
    readFileSync(
      resolve(import.meta.dirname, "../../../tests/fixtures/backup/daily-prune.json"),
      "utf8",
    ),
  ) as { cases: PruneCase[] }
).cases;

const day = (n: number) => `quillet-auto-2026-12-${String(n).padStart(2, "0")}.json`;

describe("MemoryBackupStore", () => {
  it("prunes by the shell's rule: the saved file and later dates stay, older ones beyond keep go", () => {
    expect(pruneCases).not.toHaveLength(0);
    for (const { note, names, saved, keep, pruned } of pruneCases) {
      expect(dailyBackupsToPrune(names, saved, keep), note).toEqual(pruned);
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
