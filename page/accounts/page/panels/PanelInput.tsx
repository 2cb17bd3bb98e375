// A one-line text field of a panel form: the label, the input, and its message or hint.
import type { InputHTMLAttributes } from "react";
import { PanelField, type PanelFieldProps } from "./PanelField";

export interface PanelInputProps
  extends Omit<PanelFieldProps, "children">, Omit<InputHTMLAttributes<HTMLInputElement>, "id"> {
  /** A password or key: shown in the code face, never completed or spell-checked. */
  secret?: boolean;
}

export function PanelInput({
  label,
  message,
  hint,
  extra,
  secret = false,
  className = secret ? "field panel-secret" : "field",
  ...input
}: PanelInputProps) {
  return (
    <PanelField label={label} message={message} hint={hint} extra={extra}>
      {(control) => (
        <input
          {...control}
          className={className}
          {...(secret ? { autoComplete: "off", spellCheck: false } : {})}
          {...input}
        />
      )}
    </PanelField>
  );
}
