// The two steps of a phrase-table import outside React: the preview of a picked file and the one
// save of its plan.
import { isQuotaError, saveMessages } from "../vault/saveMessages";
import type { VaultItem } from "../vault/types";
import type { VaultStore } from "../vault/vaultStore";
import { checkSpreadsheetFile } from "./fileCheck";
import { SheetImportError, sheetMessages } from "./messages";
import { planSheetImport, withSheetImport, type SheetImportPlan } from "./plan";
import type { SnippetSheet } from "./records";
import { readSnippetSheetInWorker } from "./sheetReadWorker";

export interface SheetPreview {
  plan: SheetImportPlan;
  fileName: string;
}

export type PreviewOutcome = { ok: true; preview: SheetPreview } | { ok: false; message: string };

/** Reads the file's bytes into the phrase sheet's records. */
export type SheetReader = (
  bytes: Uint8Array<ArrayBuffer>,
  fileName: string,
) => Promise<SnippetSheet>;

/** Reads (in a worker unless told otherwise) and plans a picked file against the items as they
 *  are now. */
export async function previewSheetFile(
  file: Pick<File, "name" | "size" | "arrayBuffer">,
  currentItems: readonly VaultItem[],
  read: SheetReader = readSnippetSheetInWorker,
): Promise<PreviewOutcome> {
  try {
    checkSpreadsheetFile(file.name, file.size);
    const sheet = await read(new Uint8Array(await file.arrayBuffer()), file.name);
    const plan = planSheetImport(
      sheet.records,
      currentItems,
      () => crypto.randomUUID(),
      Date.now(),
      sheet.rowNumbers,
    );
    return { ok: true, preview: { plan, fileName: file.name } };
  } catch (error) {
    const message = error instanceof SheetImportError ? error.message : sheetMessages.unreadable;
    return { ok: false, message };
  }
}

/** Saves the plan exactly as planned, in one write; resolves with the failure text, or "". */
export async function saveSheetImport(store: VaultStore, plan: SheetImportPlan): Promise<string> {
  try {
    await store.commitVault((current) => withSheetImport(current, plan));
    return "";
  } catch (error) {
    return isQuotaError(error) ? saveMessages.storageFull : sheetMessages.importFailed;
  }
}
