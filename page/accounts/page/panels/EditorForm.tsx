// The opening every record form shares: the form with its buttons, then the name field.
import type { ReactNode } from "react";
import { PanelForm, type PanelFormProps } from "./EditorPanelFrame";
import { PanelInput } from "./PanelInput";
import type { RecordForm } from "./useRecordForm";

const NAME_MAX = 40;

export interface NameInputProps {
  value: string;
  message?: string;
  placeholder: string;
  /** Focused at once when adding; a change form leaves the focus where it was. */
  adding: boolean;
  onChange(name: string): void;
}

export function NameInput({ value, message, placeholder, adding, onChange }: NameInputProps) {
  return (
    <PanelInput
      label="名称"
      message={message}
      maxLength={NAME_MAX}
      placeholder={placeholder}
      autoFocus={adding}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

export interface EditorFormProps<D extends { name: string }> extends Pick<
  PanelFormProps,
  "title" | "onCancel" | "question" | "saveLabel" | "children"
> {
  form: RecordForm<D>;
  adding: boolean;
  namePlaceholder: string;
  /** Replaces the plain update of the draft's name. */
  onNameChange?(name: string): void;
  /** Above the name field, e.g. the choice of payment kind. */
  beforeName?: ReactNode;
}

export function EditorForm<D extends { name: string }>(props: EditorFormProps<D>) {
  const { form } = props;
  const setName = props.onNameChange ?? ((name: string) => form.set("name", name as D["name"]));
  return (
    <PanelForm
      title={props.title}
      onSave={() => void form.save()}
      onCancel={props.onCancel}
      busy={form.busy}
      question={props.question}
      saveLabel={props.saveLabel}
    >
      {props.beforeName}
      <NameInput
        value={form.draft.name}
        message={form.messages.name}
        placeholder={props.namePlaceholder}
        adding={props.adding}
        onChange={setName}
      />
      {props.children}
    </PanelForm>
  );
}
