// The committed daily files were written by an independent encoder
// (tests/fixtures/backup/write-daily-backups.mjs).
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { readDailyBackup } from "./dailyRead";
import type { DataSnapshot } from "../snapshot/snapshot";
import { MemoryBackupStore } from "../testing/memoryBackupStore";

const fixtures = resolve(import.meta.dirname, "../../../tests/fixtures/backup");
const text = (name: string) => readFileSync(resolve(fixtures, name), "utf8");

function fixtureStore(): MemoryBackupStore {
  const store = new MemoryBackupStore();
  store.files.set("quillet-auto-2025-12-15.json", text("daily-v1.json"));
  store.files.set("quillet-auto-2025-12-16.json", text("daily-v2.json"));
  for (const name of readdirSync(resolve(fixtures, "images"))) {
    store.pictures.set(name, new Uint8Array(readFileSync(resolve(fixtures, "images", name))));
  }
  return store;
}

describe("daily backup fixtures", () => {
  it("reads version 1 to its payload as written", async () => {
    const file = JSON.parse(text("daily-v1.json")) as { payload: DataSnapshot };
    expect(await readDailyBackup(fixtureStore(), "quillet-auto-2025-12-15.json")).toEqual(
      file.payload,
    );
  });

  it("reads version 2 with its picture file resolved", async () => {
    const expected = JSON.parse(text("daily-v2.snapshot.json")) as DataSnapshot;
    expect(await readDailyBackup(fixtureStore(), "quillet-auto-2025-12-16.json")).toEqual(expected);
  });
});
