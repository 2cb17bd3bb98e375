// One action of the account password rows: its fields, its note and its submit.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { EMAIL_HINT_MAX_LENGTH, type LockStatus } from "../../crypto/accountLock";
import { ownEscapeProps } from "../../ui/components";
import type { ResealOwedBackups } from "./backupReseal";
import { NewPasswordFields } from "./NewPasswordFields";
import { keepEscape } from "./ownEscape";
import {
  failureText,
  runPasswordAction,
  type ActionOutcome,
  type PasswordAction,
} from "./passwordActions";

export interface PasswordActionFormProps {
  action: PasswordAction;
  mode: LockStatus;
  deviceKey: string;
  initialHint: string;
  onCancel: () => void;
  onDone: (outcome: ActionOutcome) => void;
  resealOwedBackups: ResealOwedBackups;
}

const TITLES: Record<PasswordAction, string> = {
  set: "设置账号页密码",
  upgrade: "把旧密码升级为加密",
  change: "修改账号页密码",
  recovery: "换一个新的恢复码",
  remove: "关闭账号页密码",
};

const SUBMIT_LABELS: Record<PasswordAction, string> = {
  set: "保存",
  upgrade: "保存",
  change: "保存",
  recovery: "生成",
  remove: "关闭密码",
};

const SWITCH_ON_NOTE =
  "设置后，账号里的内容会用这个密码加密，并给你一个恢复码（只显示一次）。设置前的数据会先留一份备份，确认正常后自动删除。Mac 上旧的「其他」列表不在加密范围内。";
const SWITCH_OFF_NOTE = "关闭后，账号数据会改回不用密码的加密方式。";
const SAVE_FAILED = "保存失败，请重试";

export function PasswordActionForm({
  action,
  mode,
  deviceKey,
  initialHint,
  onCancel,
  onDone,
  resealOwedBackups,
}: PasswordActionFormProps) {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [repeat, setRepeat] = useState("");
  const [hint, setHint] = useState(initialHint);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const firstRef = useRef<HTMLInputElement>(null);
  useEffect(() => firstRef.current?.focus(), []);

  const newPassword = action === "set" || action === "upgrade" || action === "change";
  const edit = (set: (value: string) => void) => (value: string) => {
    set(value);
    setError("");
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setError("");
    try {
      const outcome = await runPasswordAction(
        action,
        { current, next, repeat, hint },
        mode,
        deviceKey,
      );
      if (outcome.kind === "code" && outcome.change?.mode === "encrypted") {
        // The backups taken before the switch must not keep the stores open.
        try {
          await resealOwedBackups();
        } catch (failure) {
          outcome.warning = failureText(failure, SAVE_FAILED);
        }
      }
      onDone(outcome);
    } catch (failure) {
      setError(failureText(failure, SAVE_FAILED));
      setBusy(false);
    }
  };

  return (
    <form
      className="account-lock-panel"
      aria-label={TITLES[action]}
      {...ownEscapeProps}
      onKeyDown={keepEscape}
      onSubmit={submit}
    >
      <h3 className="account-lock-panel-title">{TITLES[action]}</h3>
      <div className="account-lock-fields">
        {action !== "set" && (
          <input
            ref={firstRef}
            type="password"
            aria-label="现在的密码"
            placeholder="现在的密码"
            autoComplete="current-password"
            value={current}
            onChange={(event) => edit(setCurrent)(event.target.value)}
          />
        )}
        {newPassword && (
          <>
            <NewPasswordFields
              next={next}
              repeat={repeat}
              onNext={edit(setNext)}
              onRepeat={edit(setRepeat)}
              firstRef={action === "set" ? firstRef : undefined}
            />
            <input
              type="email"
              aria-label="找回邮箱（可不填，服务器开通后用来重置）"
              placeholder="找回邮箱（可不填，服务器开通后用来重置）"
              maxLength={EMAIL_HINT_MAX_LENGTH}
              value={hint}
              onChange={(event) => edit(setHint)(event.target.value)}
            />
          </>
        )}
      </div>
      {(action === "set" || action === "upgrade") && (
        <p className="account-lock-note">{SWITCH_ON_NOTE}</p>
      )}
      {action === "remove" && mode === "encrypted" && (
        <p className="account-lock-note">{SWITCH_OFF_NOTE}</p>
      )}
      {error !== "" && (
        <div className="account-lock-error" role="alert">
          {error}
        </div>
      )}
      <div className="account-lock-actions">
        <button type="button" className="btn secondary" disabled={busy} onClick={onCancel}>
          取消
        </button>
        <button type="submit" className="btn primary" disabled={busy}>
          {busy ? "处理中…" : SUBMIT_LABELS[action]}
        </button>
      </div>
    </form>
  );
}
