// The phrase-table import's state: the file picker, the preview's plan, and the one save.
import { useCallback, useRef, useState } from "react";
import type { ToastSink } from "../vault/pipeline";
import type { VaultStore } from "../vault/vaultStore";
import { IMPORTED_TOAST_MS, SHEET_TOAST_MS, importedText } from "./messages";
import { previewSheetFile, saveSheetImport, type SheetPreview } from "./sheetImportFlow";

export interface SheetImportOptions {
  store: VaultStore;
  notify: ToastSink;
  /** Shows the imported snippets (kind snippet, view all, no filter, no query) from the first. */
  onImported: (firstId: string) => void;
}

export function useSheetImport({ store, notify, onImported }: SheetImportOptions) {
  const [preview, setPreview] = useState<SheetPreview | null>(null);
  const inputRef = useRef<HTMLInputElement | null>(null);
  const importedRef = useRef(onImported);
  importedRef.current = onImported;

  const openSheetPicker = useCallback(() => inputRef.current?.click(), []);

  const previewSheetImport = useCallback(
    async (file: File) => {
      const outcome = await previewSheetFile(file, store.currentVault().items);
      if (outcome.ok) setPreview(outcome.preview);
      else notify(outcome.message, "error", SHEET_TOAST_MS);
    },
    [store, notify],
  );

  /** Nothing without a plan or with nothing to import; a failure leaves the dialog open. */
  const applySheetImport = useCallback(async () => {
    const plan = preview?.plan;
    if (!plan || plan.importableCount === 0) return;
    const failure = await saveSheetImport(store, plan);
    if (failure !== "") {
      notify(failure, "error", SHEET_TOAST_MS);
      return;
    }
    setPreview(null);
    importedRef.current(plan.items[0].id);
    notify(importedText(plan.importableCount), "ok", IMPORTED_TOAST_MS);
  }, [preview, store, notify]);

  const closeSheetImport = useCallback(() => setPreview(null), []);

  return {
    preview,
    inputRef,
    openSheetPicker,
    previewSheetImport,
    applySheetImport,
    closeSheetImport,
  };
}

export type SheetImport = ReturnType<typeof useSheetImport>;
