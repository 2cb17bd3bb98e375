// The confirmation of a trash row's permanent delete.
import { useEffect, useRef, useState } from "react";
import { cycleFocus } from "../components";
import type { DeleteRequest } from "./useHub";

export interface DeleteConfirmDialogProps {
  request: DeleteRequest;
  close: () => void;
  /** Rejects when the delete was not saved. */
  confirm: () => Promise<void>;
}

const FAILED = "永久删除失败，内容仍保留在回收站";

export function DeleteConfirmDialog({ request, close, confirm }: DeleteConfirmDialogProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const dialogRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  useEffect(() => cancelRef.current?.focus(), []);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !busy) {
        event.preventDefault();
        close();
        return;
      }
      cycleFocus(event, dialogRef.current, "button");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [busy, close]);
  const folder = (request.item.folder ?? "").trim();
  return (
    <div className="delete-confirm-backdrop">
      <div
        ref={dialogRef}
        className="delete-confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="delete-confirm-title"
        aria-describedby="delete-confirm-text"
      >
        <h2 id="delete-confirm-title">永久删除这条内容？</h2>
        <p id="delete-confirm-text">删除后无法恢复，请确认你不再需要它。</p>
        <p className="delete-confirm-item">
          <strong>{request.item.label}</strong>
          <br />
          <small>{folder === "" ? "未分类" : folder}</small>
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
                setError(FAILED);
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
