// "忘记密码" on the lock screen: a new password by recovery code (encrypting
// lock only), and the e-mail hint, whose reset needs a server that does not exist.
import { useState, type FormEvent } from "react";
import {
  maskEmail,
  readEmailHint,
  requestPasswordReset,
  type LockStatus,
} from "../../crypto/accountLock";
import { resumeMigration } from "../../crypto/accountMigration";
import { resetPasswordWithCode } from "../../crypto/encryptedLock";
import type { ResealOwedBackups } from "./backupReseal";
import { NewPasswordFields } from "./NewPasswordFields";
import { failureText } from "./passwordActions";

export interface LockRecoveryProps {
  status: LockStatus;
  deviceKey: string;
  onUnlock: (dataKey: string) => void;
  resealOwedBackups: ResealOwedBackups;
}

const NOT_SAME = "两次输入的密码不一样";
const WRONG_CODE = "恢复码不对，请检查后再试";
const FAILED = "没有成功，请重试";
const NO_SERVER = "找回功能需要服务器，部署后开通。";

export function LockRecovery({
  status,
  deviceKey,
  onUnlock,
  resealOwedBackups,
}: LockRecoveryProps) {
  const [code, setCode] = useState("");
  const [next, setNext] = useState("");
  const [repeat, setRepeat] = useState("");
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState("");
  const [resetNote, setResetNote] = useState("");
  const [hint] = useState(readEmailHint);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || code.trim() === "" || next === "") return;
    if (next !== repeat) {
      setMessage(NOT_SAME);
      return;
    }
    setBusy(true);
    setMessage("");
    try {
      const dataKey = await resetPasswordWithCode(code, next);
      if (dataKey === null) {
        setMessage(WRONG_CODE);
        return;
      }
      await resumeMigration(deviceKey, dataKey);
      // A failure keeps the debt for the next start or unlock.
      resealOwedBackups().catch(() => {});
      onUnlock(dataKey);
    } catch (error) {
      setMessage(failureText(error, FAILED));
    } finally {
      setBusy(false);
    }
  };

  const edit = (set: (value: string) => void) => (value: string) => {
    set(value);
    setMessage("");
  };

  return (
    <div className="account-lock-recovery">
      {status === "encrypted" && (
        <form className="account-lock-fields" onSubmit={submit}>
          <p className="account-lock-hint">有恢复码就能重设密码，账号里的内容不会丢。</p>
          <input
            aria-label="恢复码"
            placeholder="恢复码 XXXX-XXXX-XXXX-XXXX-XXXX"
            autoComplete="off"
            spellCheck={false}
            value={code}
            onChange={(event) => edit(setCode)(event.target.value)}
          />
          <NewPasswordFields
            next={next}
            repeat={repeat}
            onNext={edit(setNext)}
            onRepeat={edit(setRepeat)}
          />
          {message !== "" && (
            <div className="account-lock-error" role="alert">
              {message}
            </div>
          )}
          <button
            type="submit"
            className="btn primary"
            disabled={busy || code.trim() === "" || next === ""}
          >
            用恢复码重设密码
          </button>
        </form>
      )}
      {hint !== "" ? (
        <div className="account-lock-mail">
          <p className="account-lock-hint">
            {"也可以向 "}
            {maskEmail(hint)}
            {" 发一封重置邮件。"}
          </p>
          <button
            type="button"
            className="btn secondary"
            onClick={() => {
              requestPasswordReset()
                .catch(() => undefined)
                .then(() => setResetNote(NO_SERVER));
            }}
          >
            发送重置邮件
          </button>
          {resetNote !== "" && (
            <p className="account-lock-hint" role="status">
              {resetNote}
            </p>
          )}
        </div>
      ) : (
        <p className="account-lock-hint">
          {status === "door" ? "你没有设置找回邮箱，暂时无法重置。" : "没有设置找回邮箱。"}
        </p>
      )}
    </div>
  );
}
