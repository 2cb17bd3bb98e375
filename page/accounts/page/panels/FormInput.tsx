// A text input of a record form bound to one field of its draft: the value, its change and the
// field's message come from the form.
import { PanelInput, type PanelInputProps } from "./PanelInput";
import type { RecordForm, TextField } from "./useRecordForm";

export interface FormInputProps<D> extends Omit<
  PanelInputProps,
  "value" | "onChange" | "message" | "form"
> {
  form: RecordForm<D>;
  field: TextField<D>;
}

export function FormInput<D>({ form, field, ...input }: FormInputProps<D>) {
  return (
    <PanelInput
      {...input}
      message={form.messages[field as string]}
      value={form.draft[field] as string}
      onChange={form.text(field)}
    />
  );
}
