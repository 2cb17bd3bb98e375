// Phrase-table import: the row mapping and plan (also used by the sample snippets and the company
// library), the product groups, and the preview dialog. The spreadsheet readers run in a worker.
export { productFilterChoices, productGroupsOf } from "./products";
export { planSheetImport } from "./plan";
export type { SheetRecord } from "./records";
export { useSheetImport } from "./useSheetImport";
export { SheetFileInput } from "./SheetFileInput";
export { SheetImportDialog } from "./SheetImportDialog";
