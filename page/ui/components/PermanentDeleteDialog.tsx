// The confirmation before something is deleted for good: focus starts on "取消", Escape closes
// unless the delete is running, and a failed delete keeps the dialog open with its reason.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useDialogKeys } from "./useDialogKeys";

export interface PermanentDeleteDialogProps {
  /** A small line above the title, when the dialog has one. */
  label?: string;
  title: string;
  text: string;
  name: string;
  detail: ReactNode;
  /** Shown when `confirm` rejects. */
  failedText: string;
  close: () => void;
  /** Rejects when nothing was deleted. */
  confirm: () => Promise<void>;
}

export function PermanentDeleteDialog(props: PermanentDeleteDialogProps) {
  const { label, title, text, name, detail, failedText, close, confirm } = props;
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const dialogRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const id = useId();
  useEffect(() => cancelRef.current?.focus(), []);
  useDialogKeys(dialogRef, close, busy);
  return (
    <div className="delete-confirm-backdrop">
      <div
        ref={dialogRef}
        className="delete-confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={id + "title"}
        aria-describedby={id + "text"}
      >
        {label !== undefined && <div className="menu-label">{label}</div>}
        <h2 id={id + "title"}>{title}</h2>
        <p id={id + "text"}>{text}</p>
        <p className="delete-confirm-item">
          <strong>{name}</strong>
          <br />
          <small>{detail}</small>
        </p>
        {error !== "" && (
          <div className="sheet-error" role="alert">
            {error}
          </div>
        )}
        <div className="sheet-actions">
          <button ref={cancelRef} type="button" disabled={busy} onClick={close}>
            取消
          </button>
          <button
            type="button"
            className="danger"
            disabled={busy}
            onClick={() => {
              setBusy(true);
              setError("");
              confirm().catch(() => {
                setBusy(false);
                setError(failedText);
              });
            }}
          >
            {busy ? "正在处理…" : "永久删除"}
          </button>
        </div>
      </div>
    </div>
  );
}
