// Asked before the settings close while a recovery code is still on screen.
import { useEffect, useRef } from "react";
import { useDialogKeys } from "../../ui/components";

export interface RecoveryCloseConfirmProps {
  onCancel: () => void;
  onConfirm: () => void;
}

export function RecoveryCloseConfirm({ onCancel, onConfirm }: RecoveryCloseConfirmProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  const backRef = useRef<HTMLButtonElement>(null);
  useEffect(() => backRef.current?.focus(), []);
  useDialogKeys(dialogRef, onCancel, false);
  return (
    <div
      className="delete-confirm-backdrop account-lock-confirm-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div
        ref={dialogRef}
        className="delete-confirm-dialog account-lock-confirm"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="recovery-close-title"
        aria-describedby="recovery-close-text"
      >
        <span className="account-lock-kicker">账号页密码</span>
        <h2 id="recovery-close-title">恢复码还没保存，确定关闭吗？</h2>
        <p id="recovery-close-text">
          关闭后这个恢复码就看不到了。下次用密码打开账号页时，会再给你一个新的。
        </p>
        <div className="sheet-actions">
          <button type="button" onClick={onConfirm}>
            仍然关闭
          </button>
          <button ref={backRef} type="button" className="primary" onClick={onCancel}>
            回去保存
          </button>
        </div>
      </div>
    </div>
  );
}
