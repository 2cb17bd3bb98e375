// Phrase-table import: the row mapping and plan (also used by the sample snippets and the company
// library), the product groups, and the preview dialog. The spreadsheet readers run in a worker.
export { productFilterChoices, productGroupNames, productGroupsOf } from "./products";
export {
  needsVerification,
  parseRequiredInputs,
  rowToSnippet,
  type NewSnippet,
  type SheetRowResult,
} from "./rowMapping";
export { planSheetImport, withSheetImport, type SheetImportPlan } from "./plan";
export type { SheetRecord, SnippetSheet } from "./records";
export { REQUIRED_COLUMNS, SheetImportError, sheetMessages } from "./messages";
export { useSheetImport, type SheetImport } from "./useSheetImport";
export { previewSheetFile, saveSheetImport, type SheetPreview } from "./sheetImportFlow";
export { SheetFileInput, SHEET_ACCEPT } from "./SheetFileInput";
export { SheetImportDialog, type SheetImportDialogProps } from "./SheetImportDialog";
