// The new password and its repetition, as every form that sets a password asks for them.
import type { Ref } from "react";

export interface NewPasswordFieldsProps {
  next: string;
  repeat: string;
  onNext: (value: string) => void;
  onRepeat: (value: string) => void;
  /** Given when the new password is the form's first field. */
  firstRef?: Ref<HTMLInputElement>;
}

export function NewPasswordFields(props: NewPasswordFieldsProps) {
  const fields = [
    ["新密码（至少 8 位）", props.next, props.onNext],
    ["再输入一次", props.repeat, props.onRepeat],
  ] as const;
  return fields.map(([label, value, onChange], index) => (
    <input
      key={label}
      ref={index === 0 ? props.firstRef : undefined}
      type="password"
      aria-label={label}
      placeholder={label}
      autoComplete="new-password"
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  ));
}
