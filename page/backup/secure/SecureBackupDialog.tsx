// Export of one kind under a backup password, and the import of a backup file by merge or
// replace.
import { useState } from "react";
import type { ImportMode } from "../../vault/document";
import { BackupDialogFrame } from "../dialogFrame";
import { CancelAndSubmit, PasswordField } from "../dialogFields";
import { MIN_BACKUP_PASSWORD_LENGTH, secureMessages } from "./secureMessages";
import type { SecureBackupMode } from "./useSecureBackup";

export interface SecureBackupDialogProps {
  mode: SecureBackupMode;
  /** False for a file that carries its own key. */
  needsPassword: boolean;
  /** The word for the account kind. */
  kindWord: string;
  close: () => void;
  /** Each resolves with the text for the error line, empty when the dialog has closed. */
  onExport: (password: string) => Promise<string>;
  onImport: (password: string, mode: ImportMode) => Promise<string>;
}

export function SecureBackupDialog(props: SecureBackupDialogProps) {
  return props.mode === "import" ? <ImportForm {...props} /> : <ExportForm {...props} />;
}

function ExportForm({ mode, kindWord, close, onExport }: SecureBackupDialogProps) {
  const [password, setPassword] = useState("");
  const [repeat, setRepeat] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const snippets = mode === "export";

  const submit = async () => {
    if (password === "") return setError(secureMessages.passwordMissing);
    if ([...password].length < MIN_BACKUP_PASSWORD_LENGTH) {
      return setError(secureMessages.passwordShort);
    }
    if (password !== repeat) return setError(secureMessages.passwordsDiffer);
    setError("");
    setBusy(true);
    try {
      setError(await onExport(password));
    } catch {
      setError(secureMessages.exportFailed);
    }
    setBusy(false);
  };

  return (
    <BackupDialogFrame
      header={snippets ? "话术备份" : "备注备份"}
      title={snippets ? "导出话术备份" : "导出" + kindWord + "备份"}
      busy={busy}
      onClose={close}
      initialFocus="first-field"
      error={error}
      onSubmit={() => void submit()}
      actions={
        <CancelAndSubmit
          busy={busy}
          onCancel={close}
          submitLabel={busy ? "正在加密…" : "加密并导出"}
        />
      }
    >
      <p>
        {snippets
          ? "只备份话术，并使用独立密码加密；" + kindWord + "不会包含在文件中。"
          : "只备份" + kindWord + "，并使用独立密码加密；话术不会包含在文件中。"}
      </p>
      <PasswordField
        label="备份密码"
        placeholder="至少 8 个字符"
        value={password}
        busy={busy}
        onChange={setPassword}
      />
      <PasswordField
        label="再次输入"
        placeholder="确认备份密码"
        value={repeat}
        busy={busy}
        onChange={setRepeat}
      />
      <p className="backup-note">请妥善保存密码；Quillett 无法找回备份密码。</p>
    </BackupDialogFrame>
  );
}

const importModes: { mode: ImportMode; label: string; hint: string }[] = [
  { mode: "merge", label: "合并", hint: "保留现有内容并去重" },
  { mode: "replace", label: "覆盖", hint: "用备份替换当前内容" },
];

function ImportForm({ needsPassword, close, onImport }: SecureBackupDialogProps) {
  const [password, setPassword] = useState("");
  const [importMode, setImportMode] = useState<ImportMode>("merge");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const replace = importMode === "replace";

  const submit = async () => {
    if (needsPassword && password === "") return setError(secureMessages.passwordMissing);
    setError("");
    setBusy(true);
    try {
      setError(await onImport(password, importMode));
    } catch {
      setError(secureMessages.importFailed);
    }
    setBusy(false);
  };

  return (
    <BackupDialogFrame
      header="安全导入"
      title="导入备份"
      busy={busy}
      onClose={close}
      initialFocus="first-field"
      error={error}
      onSubmit={() => void submit()}
      actions={
        <CancelAndSubmit
          busy={busy}
          onCancel={close}
          submitLabel={busy ? "正在验证…" : replace ? "验证并覆盖" : "验证并合并"}
          danger={replace}
        />
      }
    >
      <p>
        {needsPassword
          ? "先验证备份密码，验证成功后才会写入本机数据。"
          : "已识别旧版备份。导入前仍可选择合并或覆盖。"}
      </p>
      {needsPassword && (
        <PasswordField
          label="备份密码"
          placeholder="输入导出时设置的密码"
          value={password}
          busy={busy}
          onChange={setPassword}
        />
      )}
      <div className="sheet-options" role="radiogroup" aria-label="导入方式">
        <span className="sheet-options-label">导入方式</span>
        {importModes.map((choice) => (
          <button
            key={choice.mode}
            type="button"
            role="radio"
            className="sheet-option"
            aria-checked={importMode === choice.mode}
            disabled={busy}
            onClick={() => setImportMode(choice.mode)}
          >
            <strong>{choice.label}</strong>
            <small>{choice.hint}</small>
          </button>
        ))}
      </div>
      <p className="backup-note">
        {replace
          ? "覆盖会清空当前条目，仅保留备份中的内容。"
          : "同类型、同标题且内容相同的条目不会重复导入。"}
      </p>
    </BackupDialogFrame>
  );
}
