/** A number as the spreadsheet's General format shows it: 15 significant digits, shortest form. */
export function generalForm(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  return String(Number(value.toPrecision(15)));
}
