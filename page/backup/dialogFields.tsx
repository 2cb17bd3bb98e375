// The pieces the backup dialogs' forms share: a password field and the cancel-and-submit pair.

export interface PasswordFieldProps {
  label: string;
  placeholder: string;
  value: string;
  busy: boolean;
  onChange: (value: string) => void;
}

export function PasswordField({ label, placeholder, value, busy, onChange }: PasswordFieldProps) {
  return (
    <label>
      <span>{label}</span>
      <input
        type="password"
        autoComplete="off"
        placeholder={placeholder}
        value={value}
        disabled={busy}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  );
}

export interface CancelAndSubmitProps {
  busy: boolean;
  onCancel: () => void;
  submitLabel: string;
  /** The submit replaces what is there. */
  danger?: boolean;
}

/** "取消" and the form's submit; both wait while the dialog works. */
export function CancelAndSubmit({ busy, onCancel, submitLabel, danger }: CancelAndSubmitProps) {
  return (
    <>
      <button type="button" disabled={busy} onClick={onCancel}>
        取消
      </button>
      <button type="submit" className={danger ? "danger" : "primary"} disabled={busy}>
        {submitLabel}
      </button>
    </>
  );
}
