// Picking the phrase sheet of a workbook and turning its rows into records by column title.
import { checkSpreadsheetFile } from "./fileCheck";
import { REQUIRED_COLUMNS, SheetImportError, missingColumnsText, sheetMessages } from "./messages";
import { readSpreadsheet, type SheetData } from "./spreadsheet";

/** One data row: column title → cell text. */
export type SheetRecord = Readonly<Record<string, string>>;

export interface SnippetSheet {
  records: SheetRecord[];
  /** The sheet row of each record, as the spreadsheet application numbers it. */
  rowNumbers: number[];
}

const PHRASE_SHEET = "话术库";

const isBlank = (cells: readonly string[]) => cells.every((cell) => cell.trim() === "");

function headerIndex(sheet: SheetData): number {
  return sheet.rows.findIndex((row) => !isBlank(row));
}

function headerCells(sheet: SheetData): string[] {
  const index = headerIndex(sheet);
  return index < 0 ? [] : sheet.rows[index].map((cell) => cell.trim());
}

function missingColumns(sheet: SheetData): string[] {
  const header = new Set(headerCells(sheet));
  return REQUIRED_COLUMNS.filter((title) => !header.has(title));
}

/** Header titles: an empty one reads "__EMPTY", a repeated one gets the first free "_n". */
export function columnTitles(header: readonly string[]): string[] {
  const used = new Set<string>();
  return header.map((cell) => {
    const base = cell === "" ? "__EMPTY" : cell;
    let title = base;
    for (let suffix = 1; used.has(title); suffix += 1) title = base + "_" + suffix;
    used.add(title);
    return title;
  });
}

export function sheetRecords(sheet: SheetData): SnippetSheet {
  const start = headerIndex(sheet);
  const result: SnippetSheet = { records: [], rowNumbers: [] };
  if (start < 0) return result;
  const titles = columnTitles(headerCells(sheet));
  for (let index = start + 1; index < sheet.rows.length; index += 1) {
    const row = sheet.rows[index];
    if (isBlank(row)) continue;
    result.records.push(
      Object.fromEntries(titles.map((title, column) => [title, row[column] ?? ""])),
    );
    result.rowNumbers.push(index + 1);
  }
  return result;
}

/** Chooses the sheet ("话术库", else the first one with every required column). */
export function chooseSnippetSheet(sheets: readonly SheetData[]): SheetData {
  if (sheets.length === 0) throw new SheetImportError(sheetMessages.noSheet);
  const named = sheets.find((sheet) => sheet.name === PHRASE_SHEET);
  const chosen = named ?? sheets.find((sheet) => missingColumns(sheet).length === 0);
  if (!chosen) throw new SheetImportError(missingColumnsText(REQUIRED_COLUMNS));
  const missing = missingColumns(chosen);
  if (missing.length > 0) throw new SheetImportError(missingColumnsText(missing));
  return chosen;
}

/** A CSV is read as UTF-8: replacement characters in its header mean another encoding, which is
 *  why its columns were not found. */
const readInAnotherEncoding = (sheet: SheetData) =>
  headerCells(sheet).some((cell) => cell.includes("\uFFFD"));

/** Reads a file into the phrase sheet's records; it runs in the reader's worker. */
export async function readSnippetSheet(bytes: Uint8Array, fileName: string): Promise<SnippetSheet> {
  const sheets = await readSpreadsheet(bytes, fileName);
  try {
    return sheetRecords(chooseSnippetSheet(sheets));
  } catch (error) {
    if (
      checkSpreadsheetFile(fileName, bytes.byteLength) === "csv" &&
      sheets.some(readInAnotherEncoding)
    ) {
      throw new SheetImportError(sheetMessages.csvNotUtf8);
    }
    throw error;
  }
}
