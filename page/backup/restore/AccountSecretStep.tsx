// The dialog a restore shows before it replaces a locked account area: the
// restore goes on only once the account password (or recovery code) is right.
import { useMemo, useState, type ReactNode } from "react";
import { accountSecretKind, accountSecretOpensLock } from "./accountCheck";
import { CancelAndSubmit, PasswordField } from "../dialogFields";
import { BackupDialogFrame } from "../dialogFrame";

/** Shown by the restore dialog when the user backs out of this step. */
const RESTORE_STOPPED_WITHOUT_SECRET = "没有输入账号页密码，这次没有恢复，现有内容没有改动。";

export interface AccountSecretGate {
  /** The step while it is asked for, else null: the restore dialog shows it in its place. */
  step: ReactNode;
  ask: () => void;
}

/**
 * The step as a restore dialog uses it: backing out returns to the dialog
 * with the message that nothing was restored; the right secret goes on.
 */
export function useAccountSecretGate(
  setError: (message: string) => void,
  proceed: () => void,
  onClose: () => void,
): AccountSecretGate {
  const [asking, setAsking] = useState(false);
  const step = asking ? (
    <AccountSecretStep
      onVerified={() => {
        setAsking(false);
        proceed();
      }}
      onBack={() => {
        setAsking(false);
        setError(RESTORE_STOPPED_WITHOUT_SECRET);
      }}
      onClose={onClose}
    />
  ) : null;
  const ask = () => {
    setError("");
    setAsking(true);
  };
  return { step, ask };
}

const TEXTS = {
  password: {
    intro: "这份备份会替换账号页的内容和密码。先输入现在的账号页密码，才能恢复。",
    label: "账号页密码",
    wrong: "密码不对，请再试一次",
  },
  "password-or-code": {
    intro: "这份备份会替换账号页的内容和密码。先输入现在的账号页密码或恢复码，才能恢复。",
    label: "账号页密码或恢复码",
    wrong: "账号页密码或恢复码不对，请再试一次",
  },
};

export interface AccountSecretStepProps {
  /** The secret was right: the restore may go on. */
  onVerified: () => void;
  onBack: () => void;
  onClose: () => void;
}

export function AccountSecretStep({ onVerified, onBack, onClose }: AccountSecretStepProps) {
  const texts = TEXTS[useMemo(() => accountSecretKind(), []) ?? "password-or-code"];
  const [secret, setSecret] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");

  const submit = async () => {
    if (secret === "") {
      setError("请输入密码");
      return;
    }
    setError("");
    setBusy(true);
    let right = false;
    try {
      right = await accountSecretOpensLock(secret);
    } catch {
      // A lock record that cannot be checked counts as a wrong secret.
    }
    setBusy(false);
    if (right) {
      onVerified();
      return;
    }
    setSecret("");
    setError(texts.wrong);
  };

  return (
    <BackupDialogFrame
      header="账号页密码"
      title="账号页已上锁"
      busy={busy}
      onClose={onClose}
      onSubmit={() => void submit()}
      initialFocus="first-field"
      error={error}
      actions={
        <CancelAndSubmit
          busy={busy}
          onCancel={onBack}
          submitLabel={busy ? "正在验证…" : "确认替换"}
          danger
        />
      }
    >
      <p>{texts.intro}</p>
      <PasswordField
        label={texts.label}
        placeholder=""
        value={secret}
        busy={busy}
        onChange={(value) => {
          setSecret(value);
          setError("");
        }}
      />
    </BackupDialogFrame>
  );
}
