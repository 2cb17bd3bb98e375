// Plain number sections of a number format: digits, decimals, grouping, percent.
import { protectLiterals, restoreLiterals } from "./literals";

const DIGIT_RUN = /[#0?.,]+/g;

const count = (text: string, char: string) => text.split(char).length - 1;

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+$)/g, ",");
}

/** The absolute value written with the section, or undefined for codes this reader leaves alone. */
export function formatNumber(value: number, section: string): string | undefined {
  const { text, literals } = protectLiterals(section);
  if (/e[+-]/i.test(text) || /[#0?]\/[#0?\d]/.test(text)) return undefined;
  const runs = text.match(DIGIT_RUN) ?? [];
  if (runs.length !== 1) return undefined;
  const run = runs[0];
  if (run.endsWith(",") && !run.includes(".")) return undefined;

  const point = run.indexOf(".");
  const integerPattern = point < 0 ? run : run.slice(0, point);
  const decimalPattern = point < 0 ? "" : run.slice(point + 1);
  const scaled = Math.abs(text.includes("%") ? value * 100 : value);

  const shown = decimalPattern.replaceAll(",", "").length;
  const mandatory = count(decimalPattern, "0");
  const minimumIntegers = count(integerPattern, "0");
  const fixed = scaled.toFixed(shown);
  if (!/^\d+(\.\d+)?$/.test(fixed)) return undefined;
  let [integers, decimals = ""] = fixed.split(".");
  if (shown > mandatory) {
    let end = decimals.length;
    while (end > mandatory && decimals[end - 1] === "0") end -= 1;
    decimals = decimals.slice(0, end);
  }

  if (integers === "0" && minimumIntegers === 0 && (decimals !== "" || shown === 0)) {
    integers = "";
  }
  integers = integers.padStart(minimumIntegers, "0");
  if (integerPattern.includes(",")) integers = groupThousands(integers);

  const written = decimals === "" ? integers : integers + "." + decimals;
  return restoreLiterals(
    text.replace(run, () => written),
    literals,
  );
}
