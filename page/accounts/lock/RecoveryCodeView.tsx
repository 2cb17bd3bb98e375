// A new recovery code with its one-time warning and the box that confirms it was saved.

export interface RecoveryCodeViewProps {
  code: string;
  saved: boolean;
  onSaved: (saved: boolean) => void;
  compact?: boolean;
}

export const RECOVERY_CODE_NOTE =
  "恢复码只显示这一次。忘记密码时，靠它重设密码并找回账号数据；密码和恢复码都丢了，账号数据就打不开了。请抄下来或存到别处，不要和电脑放在一起。";

export function RecoveryCodeView({ code, saved, onSaved, compact = false }: RecoveryCodeViewProps) {
  return (
    <div className={compact ? "account-lock-code-view compact" : "account-lock-code-view"}>
      <code className="account-lock-code">{code}</code>
      <p className="account-lock-note">{RECOVERY_CODE_NOTE}</p>
      <label className="account-lock-check">
        <input
          type="checkbox"
          checked={saved}
          onChange={(event) => onSaved(event.target.checked)}
        />{" "}
        我已经把恢复码保存好了
      </label>
    </div>
  );
}
