// The account page while the lock is closed: the password opens it; a code
// never confirmed as saved is replaced first and shown once more.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { checkDoorPassword, lockStatus } from "../../crypto/accountLock";
import { resumeMigration } from "../../crypto/accountMigration";
import { renewUnconfirmedCode, unlockWithPassword } from "../../crypto/encryptedLock";
import { countPremigrationUnlock } from "../../crypto/premigration";
import { VaultMark } from "../../ui/icons/VaultMark";
import type { ResealOwedBackups } from "./backupReseal";
import { LockRecovery } from "./LockRecovery";
import { RecoveryCodeView } from "./RecoveryCodeView";
import { RecoveryCodeActions } from "./RecoveryCodeActions";
import { useCodeConfirmation } from "./useCodeConfirmation";

export interface LockScreenProps {
  deviceKey: string;
  /** The data key for the encrypting lock; nothing for a door lock (the device key applies). */
  onUnlock: (dataKey?: string) => void;
  /** Run once the stores are sealed under the data key. */
  resealOwedBackups: ResealOwedBackups;
}

const WRONG_PASSWORD = "密码不对，请再试一次";
const CHECK_FAILED = "检查失败，请重试";

export function LockScreen({ deviceKey, onUnlock, resealOwedBackups }: LockScreenProps) {
  const [status] = useState(lockStatus);
  const [password, setPassword] = useState("");
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const [recoveryOpen, setRecoveryOpen] = useState(false);
  const [renewed, setRenewed] = useState<{ code: string; dataKey: string } | null>(null);
  const [saved, setSaved] = useState(false);
  const fieldRef = useRef<HTMLInputElement>(null);

  useEffect(() => fieldRef.current?.focus(), []);

  const unlockWithKey = (dataKey: string) => {
    onUnlock(dataKey);
    countPremigrationUnlock(dataKey).catch(() => {});
  };
  const confirmation = useCodeConfirmation(() => {
    if (renewed) unlockWithKey(renewed.dataKey);
  });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || password === "") return;
    setBusy(true);
    setMessage("");
    try {
      const current = lockStatus();
      if (current === "encrypted") {
        const dataKey = await unlockWithPassword(password);
        if (dataKey !== null) {
          await resumeMigration(deviceKey, dataKey);
          // A failure keeps the debt for the next start or unlock.
          resealOwedBackups().catch(() => {});
          const code = await renewUnconfirmedCode(password);
          if (code !== null) setRenewed({ code, dataKey });
          else unlockWithKey(dataKey);
          return;
        }
      } else if (current === "none" || (await checkDoorPassword(password))) {
        onUnlock();
        return;
      }
      setPassword("");
      setMessage(WRONG_PASSWORD);
      requestAnimationFrame(() => fieldRef.current?.focus());
    } catch {
      setMessage(CHECK_FAILED);
    } finally {
      setBusy(false);
    }
  };

  if (renewed) {
    return (
      <div className="account-lock">
        <VaultMark />
        <div className="account-lock-title">请保存好新的恢复码</div>
        <p className="account-lock-hint">
          上次的恢复码还没确认保存，已经换成下面这个新的，旧的不能再用了。
        </p>
        <RecoveryCodeView code={renewed.code} saved={saved} onSaved={setSaved} compact />
        <RecoveryCodeActions code={renewed.code} saved={saved} confirmation={confirmation} />
      </div>
    );
  }

  return (
    <div className="account-lock">
      <VaultMark />
      <div className="account-lock-title">账号页已上锁</div>
      <p className="account-lock-hint">输入账号页密码后打开</p>
      <form className="account-lock-form" onSubmit={submit}>
        <input
          ref={fieldRef}
          type="password"
          aria-label="账号页密码"
          placeholder="账号页密码"
          autoComplete="off"
          value={password}
          onChange={(event) => {
            setPassword(event.target.value);
            setMessage("");
          }}
        />
        <button type="submit" className="btn primary" disabled={busy || password === ""}>
          打开
        </button>
      </form>
      {message !== "" && (
        <div className="account-lock-error" role="alert">
          {message}
        </div>
      )}
      <button
        type="button"
        className="btn ghost account-lock-forgot"
        aria-expanded={recoveryOpen}
        onClick={() => setRecoveryOpen((open) => !open)}
      >
        忘记密码
      </button>
      {recoveryOpen && (
        <LockRecovery
          status={status}
          deviceKey={deviceKey}
          onUnlock={unlockWithKey}
          resealOwedBackups={resealOwedBackups}
        />
      )}
    </div>
  );
}
