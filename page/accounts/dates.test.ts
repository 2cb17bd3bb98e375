import { describe, expect, it } from "vitest";
import { daysUntil, expiryOf, parseLocalDate } from "./dates";
import { lastFour } from "./names";

// A zone with daylight saving time, so a day may have 23 or 25 hours.
process.env.TZ = "Europe/Berlin";
const at = (text: string) => new Date(text).getTime();

describe("expiry", () => {
  it.each([
    ["2025-03-31", at("2025-03-29T12:00:00+01:00"), "soon", "2 天后到期"],
    ["2025-03-31", at("2025-03-30T23:30:00+02:00"), "soon", "1 天后到期"],
    ["2025-10-27", at("2025-10-26T00:10:00+02:00"), "soon", "1 天后到期"],
    ["2025-03-30", at("2025-03-30T23:59:00+02:00"), "soon", "今天到期"],
    ["2025-03-27", at("2025-03-30T01:00:00+01:00"), "expired", "已过期 3 天"],
    ["2025-04-06", at("2025-03-30T12:00:00+02:00"), "soon", "7 天后到期"],
    ["2025-04-07", at("2025-03-30T12:00:00+02:00"), "ok", "2025-04-07 到期"],
    ["2025-02-30", at("2025-02-01T12:00:00+01:00"), "none", ""],
    ["2025-2-3", at("2025-02-01T12:00:00+01:00"), "none", ""],
    ["", at("2025-02-01T12:00:00+01:00"), "none", ""],
  ])("%s seen at %i is %s", (date, now, state, text) => {
    expect(expiryOf(date, now)).toEqual({ state, text });
  });

  it("parses real dates only, at local midnight", () => {
    expect(parseLocalDate("2024-02-29")?.getTime()).toBe(at("2024-02-29T00:00:00+01:00"));
    expect(parseLocalDate("2023-02-29")).toBeUndefined();
    expect(parseLocalDate("0099-12-31")?.getFullYear()).toBe(99);
    expect(daysUntil("2025-13-01", 0)).toBeUndefined();
  });

  it("shows the last four code units", () => {
    expect([lastFour("abc"), lastFour("abcdef")]).toEqual(["abc", "cdef"]);
  });
});
