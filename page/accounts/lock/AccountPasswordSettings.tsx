// The account password rows of the settings: the idle row by mode, one action
// form at a time, the new recovery code, and the premigration copy's row.
import { useEffect, useRef, useState } from "react";
import { readEmailHint, type LockStatus } from "../../crypto/accountLock";
import { backupsResealOwed } from "../../crypto/encryptedLock";
import { ownEscapeProps } from "../../ui/components";
import { OLD_BACKUPS_LEFT_OPEN, type ResealOwedBackups } from "./backupReseal";
import { keepEscape } from "./ownEscape";
import { PasswordActionForm } from "./PasswordActionForm";
import { PremigrationRow } from "./PremigrationRow";
import { RecoveryCodeView } from "./RecoveryCodeView";
import type { PasswordAction } from "./passwordActions";
import { RecoveryCodeActions } from "./RecoveryCodeActions";
import { useCodeConfirmation } from "./useCodeConfirmation";

export interface AccountPasswordSettingsProps {
  mode: LockStatus;
  deviceKey: string;
  onChanged: (mode: LockStatus, dataKey?: string) => void;
  /** Whether a recovery code is on screen; told false when the rows go away. */
  onCodeShowing: (showing: boolean) => void;
  /** Run once a password switches the encryption on. */
  resealOwedBackups: ResealOwedBackups;
}

const DESCRIPTIONS: Record<LockStatus, string> = {
  encrypted: "已设置：账号数据用这个密码加密。忘记密码时用恢复码找回；两样都丢了，数据就打不开了",
  door: "旧密码：只挡住打开，数据没有用它加密。点「加密…」升级，升级时要换成至少 8 位的新密码",
  none: "未设置：设置后，账号数据会用这个密码加密（至少 8 位）",
};

const BUTTONS: Record<LockStatus, Array<[PasswordAction, string]>> = {
  none: [["set", "设置…"]],
  door: [
    ["upgrade", "加密…"],
    ["remove", "关闭…"],
  ],
  encrypted: [
    ["change", "修改…"],
    ["recovery", "新恢复码…"],
    ["remove", "关闭…"],
  ],
};

export function AccountPasswordSettings({
  mode,
  deviceKey,
  onChanged,
  onCodeShowing,
  resealOwedBackups,
}: AccountPasswordSettingsProps) {
  const [action, setAction] = useState<PasswordAction | null>(null);
  const [initialHint, setInitialHint] = useState("");
  const [code, setCode] = useState<string | null>(null);
  const [warning, setWarning] = useState("");
  const [saved, setSaved] = useState(false);
  const [copyVersion, setCopyVersion] = useState(0);

  const reportRef = useRef(onCodeShowing);
  reportRef.current = onCodeShowing;
  const showing = code !== null;
  useEffect(() => reportRef.current(showing), [showing]);
  useEffect(() => () => reportRef.current(false), []);

  const confirmation = useCodeConfirmation(() => {
    setCode(null);
    setSaved(false);
  });

  const open = (next: PasswordAction) => {
    setInitialHint(readEmailHint());
    setAction(next);
  };

  // Until the older daily backups are re-sealed, they still say so.
  const shownWarning = warning !== "" ? warning : backupsResealOwed() ? OLD_BACKUPS_LEFT_OPEN : "";

  if (code !== null) {
    return (
      <div className="account-lock-settings" {...ownEscapeProps} onKeyDown={keepEscape}>
        <div className="account-lock-panel">
          <h3 className="account-lock-panel-title">请保存好恢复码</h3>
          {shownWarning !== "" && (
            <div className="account-lock-error" role="alert">
              {shownWarning}
            </div>
          )}
          <RecoveryCodeView code={code} saved={saved} onSaved={setSaved} />
          <RecoveryCodeActions code={code} saved={saved} confirmation={confirmation} />
        </div>
        <PremigrationRow mode={mode} version={copyVersion} />
      </div>
    );
  }

  return (
    <div className="account-lock-settings">
      {action === null ? (
        <div className="settings-row" data-settings-row="">
          <div>
            <strong>账号页密码</strong>
            <small>{DESCRIPTIONS[mode]}</small>
          </div>
          <div className="settings-row-control account-lock-buttons">
            {BUTTONS[mode].map(([id, label]) => (
              <button key={id} type="button" className="btn secondary" onClick={() => open(id)}>
                {label}
              </button>
            ))}
          </div>
        </div>
      ) : (
        <PasswordActionForm
          action={action}
          mode={mode}
          deviceKey={deviceKey}
          initialHint={initialHint}
          onCancel={() => setAction(null)}
          resealOwedBackups={resealOwedBackups}
          onDone={(outcome) => {
            setAction(null);
            setCopyVersion((version) => version + 1);
            if (outcome.kind === "code") {
              setSaved(false);
              setWarning(outcome.warning ?? "");
              setCode(outcome.code);
            }
            if (outcome.change) onChanged(outcome.change.mode, outcome.change.dataKey);
          }}
        />
      )}
      <PremigrationRow mode={mode} version={copyVersion} />
    </div>
  );
}
