// The state every editor panel shares: its records, the one expanded item, the open form,
// and saving and trashing through the item store.
import { useCallback, useState } from "react";
import type { AccountRecord } from "../../types";
import { saveFailureText } from "./storeFailure";
import { usePanelRecords, type PanelListing } from "./usePanelRecords";

/** The open form: adding (no id) or changing the record with that id. */
export type FormTarget = { id?: string } | null;

export interface EditorPanel<T> {
  listing: PanelListing<T>;
  expandedId: string | null;
  toggle(id: string): void;
  form: FormTarget;
  openAdd(): void;
  openEdit(id: string): void;
  closeForm(): void;
  /** Writes the record and shows it expanded; the failure text for the name field otherwise. */
  save(record: T): Promise<string | undefined>;
  trash(record: T): Promise<void>;
}

export function useEditorPanel<T extends AccountRecord>(
  keyText: string,
  type: T["type"],
  toast: (text: string) => void,
  focusId?: string,
  startAdding = false,
): EditorPanel<T> {
  const { listing, put } = usePanelRecords<T>(keyText, type);
  const [expandedId, setExpandedId] = useState<string | null>(focusId ?? null);
  const [form, setForm] = useState<FormTarget>(startAdding ? {} : null);

  const toggle = useCallback(
    (id: string) => setExpandedId((current) => (current === id ? null : id)),
    [],
  );

  const save = useCallback(
    async (record: T) => {
      try {
        await put(record);
      } catch (failure) {
        return saveFailureText(failure);
      }
      setExpandedId(record.id);
      setForm(null);
      return undefined;
    },
    [put],
  );

  const trash = useCallback(
    async (record: T) => {
      try {
        await put({ ...record, trashedAt: Date.now() });
      } catch {
        toast("删除失败，请重试");
      }
    },
    [put, toast],
  );

  return {
    listing,
    expandedId,
    toggle,
    form,
    openAdd: useCallback(() => setForm({}), []),
    openEdit: useCallback((id: string) => setForm({ id }), []),
    closeForm: useCallback(() => setForm(null), []),
    save,
    trash,
  };
}
