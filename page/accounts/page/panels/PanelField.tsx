// A form field with its label above and its message below.
import { useId, type ReactNode } from "react";

export interface FieldControlProps {
  id: string;
  "aria-invalid"?: boolean;
  "aria-describedby"?: string;
}

export interface PanelFieldProps {
  label: string;
  message?: string;
  /** A note under the control when there is no message, e.g. a recognised service. */
  hint?: string;
  /** Controls beside the field, e.g. "生成密码". */
  extra?: ReactNode;
  children(control: FieldControlProps): ReactNode;
}

export function PanelField({ label, message, hint, extra, children }: PanelFieldProps) {
  const id = useId();
  const noteId = id + "-note";
  const note = message || hint || "";
  const control: FieldControlProps = { id };
  if (message) control["aria-invalid"] = true;
  if (note) control["aria-describedby"] = noteId;
  return (
    <div className="panel-field">
      <label htmlFor={id}>{label}</label>
      <div className="panel-field-row">
        {children(control)}
        {extra}
      </div>
      {note ? (
        <p id={noteId} className={message ? "panel-error" : "panel-hint"}>
          {note}
        </p>
      ) : null}
    </div>
  );
}
