// A record form: its draft and messages, one id for a record being added (so a second press while
// the first save runs cannot add a copy), and the save that checks the draft, stores the record
// and shows a store failure under the name field.
import { useState } from "react";
import { isClean, useFormDraft, type FieldMessages, type FormDraft } from "./useFormDraft";

/** The fields of a draft that hold text, which an input edits directly. */
export type TextField<D> = { [K in keyof D]: D[K] extends string ? K : never }[keyof D];

export interface RecordFormOptions<D, R> {
  initial: () => D;
  check: (draft: D) => FieldMessages;
  /** The record to store; `newId` names a record being added. */
  recordOf: (draft: D, now: number, newId: () => string) => R;
  onSave: (record: R) => Promise<string | undefined>;
  /** Asked once the draft passes its checks; false ends the press there (a confirmation step). */
  proceed?: () => boolean;
  /** After every store attempt, whatever its outcome. */
  settled?: () => void;
}

export interface RecordForm<D> extends FormDraft<D> {
  busy: boolean;
  save: () => Promise<void>;
  /** An input's change handler for a text field. */
  text: (field: TextField<D>) => (event: { target: { value: string } }) => void;
}

export function useRecordForm<D extends object, R>(
  options: RecordFormOptions<D, R>,
): RecordForm<D> {
  const form = useFormDraft<D>(options.initial);
  const [newId] = useState(() => crypto.randomUUID());
  const [busy, setBusy] = useState(false);
  const { draft, set, setMessages } = form;

  const save = async () => {
    const found = options.check(draft);
    setMessages(found);
    if (!isClean(found)) return;
    if (options.proceed && !options.proceed()) return;
    setBusy(true);
    const failure = await options.onSave(options.recordOf(draft, Date.now(), () => newId));
    setBusy(false);
    options.settled?.();
    if (failure !== undefined) setMessages({ name: failure });
  };

  const text = (field: TextField<D>) => (event: { target: { value: string } }) =>
    set(field, event.target.value as D[TextField<D>]);

  return { ...form, busy, save, text };
}
