// The hidden file input of the phrase-table import; emptied after each pick so that the same
// file can be picked again.
import type { SheetImport } from "./useSheetImport";

export const SHEET_ACCEPT =
  ".xlsx,.csv,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet,text/csv";

export function SheetFileInput({ sheetImport }: { sheetImport: SheetImport }) {
  return (
    <input
      ref={sheetImport.inputRef}
      type="file"
      accept={SHEET_ACCEPT}
      hidden
      aria-hidden="true"
      tabIndex={-1}
      data-sheet-input=""
      onChange={(event) => {
        const file = event.currentTarget.files?.[0];
        event.currentTarget.value = "";
        if (file) void sheetImport.previewSheetImport(file);
      }}
    />
  );
}
