// The confirmation of a picture's permanent delete.
import { useCallback, useEffect, useRef, useState } from "react";
import { useDialogKeys } from "../ui/components";
import { imageFacts } from "./gallery";
import type { ImageMeta } from "./records";

export interface ImageDeleteDialogProps {
  image: ImageMeta;
  close: () => void;
  /** Rejects when the picture was not removed. */
  confirm: () => Promise<void>;
}

export function ImageDeleteDialog({ image, close, confirm }: ImageDeleteDialogProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const dialogRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  useEffect(() => cancelRef.current?.focus(), []);
  const closeIfIdle = useCallback(() => close(), [close]);
  useDialogKeys(dialogRef, closeIfIdle, busy);
  return (
    <div className="delete-confirm-backdrop">
      <div
        ref={dialogRef}
        className="delete-confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="image-delete-title"
        aria-describedby="image-delete-text"
      >
        <div className="menu-label">永久删除</div>
        <h2 id="image-delete-title">永久删除这张图片？</h2>
        <p id="image-delete-text">删除后无法恢复。</p>
        <p className="delete-confirm-item">
          <strong>{image.title}</strong>
          <br />
          <small>{imageFacts(image)}</small>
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
                setError("删除失败，图片没有改动");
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
