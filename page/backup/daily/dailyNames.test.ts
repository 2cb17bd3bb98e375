// The daily file-name rule against the table the shell's tests read too.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { dailyBackupName, isDailyBackupName, parseDailyBackupName } from "./dailyFile";
import { dailyBackupLabel } from "./dailyLabels";
import { backupsToDrop } from "./dailyStores";

interface NameTable {
  valid: { name: string; month: number; day: number }[];
  invalid: string[];
}

const table = JSON.parse(
  readFileSync(
    resolve(import.meta.dirname, "../../../tests/fixtures/backup/daily-names.json"),
    "utf8",
  ),
) as NameTable;

describe("daily backup names", () => {
  it("takes the names of the table's valid rows, with their month and day", () => {
    for (const { name, month, day } of table.valid) {
      expect(isDailyBackupName(name), name).toBe(true);
      expect(parseDailyBackupName(name), name).toMatchObject({ month, day });
      expect(dailyBackupLabel(name)).toBe(`${month}月${day}日`);
    }
  });

  it("refuses the table's invalid names, so they are neither listed nor dropped", () => {
    for (const name of table.invalid) {
      expect(isDailyBackupName(name), JSON.stringify(name)).toBe(false);
      expect(parseDailyBackupName(name)).toBeNull();
    }
    const valid = table.valid.map((row) => row.name);
    expect(backupsToDrop([...table.invalid, ...valid])).toEqual([]);
  });

  it("reads back the local date a name was made for", () => {
    const time = new Date(2026, 2, 5, 23, 59).getTime();
    expect(parseDailyBackupName(dailyBackupName(time))).toEqual({ year: 2026, month: 3, day: 5 });
  });
});
