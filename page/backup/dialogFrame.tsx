// The frame every backup dialog shares: header line, title, close button,
// error line and action row over the backup backdrop.
import { useEffect, useId, useRef, type FormEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { BACKUP_BACKDROP_CLASS, useDialogKeys } from "../ui/components";

export interface BackupDialogFrameProps {
  /** The small line above the title. */
  header: string;
  title: string;
  /** While set, Escape, the backdrop and the close button do nothing. */
  busy: boolean;
  onClose: () => void;
  /** Where focus goes at opening: the dialog itself or its first field. */
  initialFocus?: "dialog" | "first-field";
  /** Shown in the error line; empty for none. */
  error?: string;
  /** Buttons of the action row; a submit button there submits `onSubmit`. */
  actions?: ReactNode;
  onSubmit?: () => void;
  /** Marks the dialog of the full backup for the style sheet. */
  dataMove?: boolean;
  children?: ReactNode;
}

export function BackupDialogFrame({
  header,
  title,
  busy,
  onClose,
  initialFocus = "dialog",
  error = "",
  actions,
  onSubmit,
  dataMove = false,
  children,
}: BackupDialogFrameProps) {
  const dialogRef = useRef<HTMLFormElement>(null);
  const titleId = useId();
  const close = () => {
    if (!busy) onClose();
  };
  useDialogKeys(dialogRef, close, busy);
  useEffect(() => {
    const dialog = dialogRef.current;
    if (!dialog) return;
    const field = initialFocus === "first-field" ? dialog.querySelector("input") : null;
    (field ?? dialog).focus();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only at opening: later renders keep the focus where the user put it
  }, []);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy) onSubmit?.();
  };
  // On the document's body: opened from inside the settings, a box there that animates or
  // scrolls would otherwise hold the fixed backdrop to itself and leave the rest undimmed.
  return createPortal(
    <div
      className={BACKUP_BACKDROP_CLASS}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <form
        ref={dialogRef}
        className="backup-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={busy || undefined}
        data-move={dataMove ? "" : undefined}
        tabIndex={-1}
        noValidate
        onSubmit={submit}
      >
        <div className="backup-head">
          <span className="backup-kicker">{header}</span>
          <button
            type="button"
            className="backup-close"
            aria-label="关闭"
            disabled={busy}
            onClick={close}
          >
            ×
          </button>
        </div>
        <h2 id={titleId}>{title}</h2>
        {children}
        {error !== "" && (
          <div className="sheet-error" role="alert">
            {error}
          </div>
        )}
        {actions !== undefined && <div className="sheet-actions">{actions}</div>}
      </form>
    </div>,
    document.body,
  );
}
