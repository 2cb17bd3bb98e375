import { describe, expect, it } from "vitest";
import { utcDateStamp } from "./stamp";

describe("utcDateStamp", () => {
  it.each([
    [Date.UTC(2026, 0, 5, 0, 0, 0), "2026-01-05"],
    [Date.UTC(2026, 11, 31, 23, 59, 59, 999), "2026-12-31"],
    // Late evening west of Greenwich is already the next day in UTC.
    [Date.parse("2026-03-09T20:30:00-05:00"), "2026-03-10"],
    [Date.UTC(999, 6, 1), "0999-07-01"],
  ])("%i → %s", (time, stamp) => {
    expect(utcDateStamp(time)).toBe(stamp);
  });
});
