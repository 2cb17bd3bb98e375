// Reading an XLSX or CSV file into sheets of cell texts.
import Papa from "papaparse";
import type { Sheet } from "read-excel-file/universal";
import { displayedNumbersOf, cellKey, worksheetPartNames } from "./displayedNumbers";
import { checkSpreadsheetFile } from "./fileCheck";
import { SheetImportError, sheetMessages } from "./messages";
import { unzipWorkbook, type WorkbookParts } from "./workbook";
import { readWorkbookSheets } from "./workbookSheets";

export { MAX_SHEET_BYTES } from "./fileCheck";

export interface SheetData {
  name: string;
  /** Row i is the sheet's row i + 1. */
  rows: string[][];
}

/** Replaces each "_x" + four hex digits + "_" escape with that UTF-16 code unit. */
export function decodeXmlEscapes(text: string): string {
  return text.replace(/_x([0-9A-Fa-f]{4})_/g, (_match, hex: string) =>
    String.fromCharCode(parseInt(hex, 16)),
  );
}

const two = (value: number) => String(value).padStart(2, "0");

/** Numbers and dates are the cells that a displayed text replaces. */
const takesDisplayedText = (cell: unknown) => typeof cell === "number" || cell instanceof Date;

/** The text of one cell as the reader returns it; a displayed text wins for numbers and dates. */
export function cellText(cell: unknown, displayed?: string): string {
  if (takesDisplayedText(cell) && displayed !== undefined) return displayed;
  if (cell === null || cell === undefined || cell === "") return "";
  if (cell instanceof Date) {
    if (Number.isNaN(cell.getTime())) return "";
    const date = cell;
    return date.getUTCFullYear() + "-" + two(date.getUTCMonth() + 1) + "-" + two(date.getUTCDate());
  }
  if (typeof cell === "boolean") return cell ? "TRUE" : "FALSE";
  if (typeof cell === "string") return decodeXmlEscapes(cell);
  return String(cell);
}

export function toSheet(
  name: string,
  rows: readonly (readonly unknown[])[],
  displayed?: ReadonlyMap<string, string>,
): SheetData {
  // Plain loops: a mapping Array.from costs several times as much over a million short rows.
  const texts: string[][] = [];
  for (let rowIndex = 0; rowIndex < rows.length; rowIndex += 1) {
    const row = rows[rowIndex];
    const rowTexts: string[] = [];
    for (let column = 0; column < row.length; column += 1) {
      const cell = row[column];
      const shown = takesDisplayedText(cell)
        ? displayed?.get(cellKey(rowIndex, column))
        : undefined;
      rowTexts.push(cellText(cell, shown));
    }
    texts.push(rowTexts);
  }
  return { name, rows: texts };
}

function readCsv(bytes: Uint8Array): SheetData[] {
  const text = new TextDecoder().decode(bytes);
  // Blank lines stay in the parse so that row numbers match the file; the records drop them.
  const { delimiter } = Papa.parse<string[]>(text, { skipEmptyLines: "greedy", preview: 50 }).meta;
  const { data } = Papa.parse<string[]>(text, { delimiter, skipEmptyLines: false });
  const rows = data.map((row) => row.map((cell) => cell.replace(/\r\n?/g, "\n")));
  return [toSheet("Sheet1", rows)];
}

/** A cell holds at most 32,767 characters, so a longer stretch without a tag than this only comes
 *  from padding. */
const MAX_SHEET_TEXT_RUN = 131_072;

function hasLongTextRun(xml: string): boolean {
  let from = 0;
  for (;;) {
    const next = xml.indexOf("<", from + 1);
    if ((next < 0 ? xml.length : next) - from > MAX_SHEET_TEXT_RUN) return true;
    if (next < 0) return false;
    from = next;
  }
}

async function readXlsx(bytes: Uint8Array): Promise<SheetData[]> {
  let parts: WorkbookParts;
  let sheets: Sheet[];
  try {
    parts = unzipWorkbook(bytes);
    if (worksheetPartNames(parts).some((name) => hasLongTextRun(parts.text(name)))) {
      throw new SheetImportError(sheetMessages.badWorkbook);
    }
    sheets = await readWorkbookSheets(parts.entries);
  } catch {
    throw new SheetImportError(sheetMessages.badWorkbook);
  }
  let displayed = new Map<string, Map<string, string>>();
  try {
    displayed = displayedNumbersOf(parts);
  } catch {
    // The cells then keep the reader's raw values.
  }
  return sheets.map(({ sheet, data }) => toSheet(sheet, data, displayed.get(sheet)));
}

export async function readSpreadsheet(bytes: Uint8Array, fileName: string): Promise<SheetData[]> {
  const kind = checkSpreadsheetFile(fileName, bytes.byteLength);
  return kind === "csv" ? readCsv(bytes) : readXlsx(bytes);
}
