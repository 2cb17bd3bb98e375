// What the import accepts, decided from the file name and size before anything is read.
import { SheetImportError, sheetMessages } from "./messages";

export const MAX_SHEET_BYTES = 20_971_520;

export type SheetKind = "xlsx" | "csv";

/** Checks the name and size before anything is read; throws the user's message. */
export function checkSpreadsheetFile(fileName: string, size: number): SheetKind {
  const dot = fileName.lastIndexOf(".");
  const extension = dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
  if (extension !== "xlsx" && extension !== "csv") {
    throw new SheetImportError(sheetMessages.wrongType);
  }
  if (size > MAX_SHEET_BYTES) throw new SheetImportError(sheetMessages.tooLarge);
  return extension;
}
