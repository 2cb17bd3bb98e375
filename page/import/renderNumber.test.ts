import { describe, expect, it } from "vitest";
import { protectLiterals, restoreLiterals } from "./literals";
import { isDateFormat, renderNumber } from "./renderNumber";

describe("renderNumber", () => {
  it.each([
    // value, code, 1904 system, shown
    [0.5, "0%", false, "50%"],
    [1234.5, "#,##0.00", false, "1,234.50"],
    [-5, "#,##0;(#,##0)", false, "(5)"],
    [-5, "#,##0", false, "-5"],
    [3.14159, "0.0#", false, "3.14"],
    [0.5, "#.##", false, ".5"],
    [0, "#", false, ""],
    [7, "000", false, "007"],
    [1234567.891, '[$€-407]#,##0.0 "EUR"', false, "€1,234,567.9 EUR"],
    [2, "[Red]0_);\\(0\\)", false, "2 "],
    [45000, 'yyyy"年"m"月"d"日"', false, "2023年3月15日"],
    [45000, 'yyyy"年"m"月"d"日"', true, "2027年3月16日"],
    [45000, "dddd d mmmm yy", false, "Wednesday 15 March 23"],
    [45000, "ddd, d-mmm", false, "Wed, 15-Mar"],
    [0.75, "h:mm AM/PM", false, "6:00 PM"],
    [0.25, "hh:mm a/p", false, "06:00 A"],
    [0.75, '上午/下午h"时"mm"分"', false, "下午6时00分"],
    [45000.5125, "h:mm", false, "12:18"],
    [45000.5125, "mm:ss", false, "18:00"],
    [45000.5125, "yyyy-mm-dd", false, "2023-03-15"],
    [45000.5125, "mm/dd", false, "03/15"],
    [45000, "m/d/yy", false, "3/15/23"],
    [1 / 3, "0.00E+00", false, "0.333333333333333"],
    [1 / 3, "# ?/?", false, "0.333333333333333"],
    [1000, "#,##0,", false, "1000"],
    [0.1 + 0.2, "General", false, "0.3"],
    [12, "@", false, "12"],
    [12, "", false, "12"],
  ])("%s with %s (1904: %s) shows %j", (value, code, date1904, shown) => {
    expect(renderNumber(value, code, date1904)).toBe(shown);
  });

  it("tells date codes from number codes after setting literals aside", () => {
    expect(["m/d/yy", "[h]:mm:ss", "上午/下午h时"].map(isDateFormat)).toEqual([true, true, true]);
    expect(['0.00 "days"', "[Red]#,##0", "General", "\\d0"].map(isDateFormat)).toEqual([
      false,
      false,
      false,
      false,
    ]);
  });

  it("puts every kind of literal back where it stood", () => {
    const { text, literals } = protectLiterals('"a;b"\\x_)*-[$¥-804][Blue]0');
    expect(text).toBe("\ue100\ue101\ue102\ue1030");
    expect(restoreLiterals(text, literals)).toBe("a;bx ¥0");
  });
});
