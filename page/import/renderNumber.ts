// How a spreadsheet application displays a number cell, from the cell's format code.
import { formatDateSerial } from "./dateFormat";
import { generalForm } from "./generalForm";
import { protectLiterals } from "./literals";
import { formatNumber } from "./numberFormat";

export function isDateFormat(code: string): boolean {
  const { text } = protectLiterals(code);
  return /[ymdhs]/i.test(text) && !/general/i.test(text);
}

/** The code's sections, split at ";" outside double quotes. */
export function formatSections(code: string): string[] {
  const sections: string[] = [];
  let current = "";
  let quoted = false;
  for (const char of code) {
    if (char === '"') quoted = !quoted;
    if (char === ";" && !quoted) {
      sections.push(current);
      current = "";
    } else {
      current += char;
    }
  }
  sections.push(current);
  return sections;
}

export function renderNumber(value: number, code: string, date1904: boolean): string {
  const trimmed = code.trim();
  if (trimmed === "" || trimmed.toLowerCase() === "general" || trimmed === "@") {
    return generalForm(value);
  }
  const sections = formatSections(code);
  if (isDateFormat(code)) return formatDateSerial(value, sections[0], date1904);
  // A negative section shows the sign its own way, for example with parentheses.
  if (value < 0 && sections.length >= 2) {
    return formatNumber(-value, sections[1]) ?? generalForm(value);
  }
  const written = formatNumber(value, sections[0]);
  if (written === undefined) return generalForm(value);
  return value < 0 ? "-" + written : written;
}
