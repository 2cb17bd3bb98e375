// Export of everything into one password-sealed file, and the restore of
// such a file behind a safety copy.
import { useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { restoreNeedsAccountSecret } from "../restore/accountCheck";
import { useAccountSecretGate } from "../restore/AccountSecretStep";
import { BackupDialogFrame } from "../dialogFrame";
import { CancelAndSubmit, PasswordField } from "../dialogFields";
import {
  downloadFailedText,
  downloadFile,
  savedWhereText,
  type DownloadResult,
} from "../../bridge/download";
import { backupErrorText, NOT_FULL_BACKUP } from "../errors";
import {
  FULL_BACKUP_TYPE,
  fullBackupFileName,
  fullBackupParts,
  openFullBackup,
  parseFullBackup,
  sealFullBackup,
  type FullBackupFile,
} from "./fullBackupFile";
import { currentImageCount } from "../snapshot/pictureDatabases";
import { restoreSnapshot, restoreStepFailureText } from "../restore/restore";
import { SafetyCopyNotice, useSafetyCopy } from "../restore/SafetyCopyNotice";
import { snapshotCounts, snapshotImageCount, type DataSnapshot } from "../snapshot/snapshot";
import { takeSnapshot } from "../snapshot/takeSnapshot";

export type FullBackupMode = "export" | "restore";

export interface FullBackupDialogProps {
  mode: FullBackupMode;
  /** Vault items now, for the restore's confirmation. */
  itemCount: number;
  onClose: () => void;
}

const HEADER = "全部内容";
const MIN_PASSWORD_LENGTH = 8;

function reloadPage(): void {
  location.reload();
}

/** A step's busy flag and error, and the frame props they give with the dialog's close. */
function useStep(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  return { busy, setBusy, error, setError, frame: { busy, error, onClose } };
}

interface FullBackupFrameProps {
  frame: ReturnType<typeof useStep>["frame"];
  title: string;
  onSubmit: () => void;
  submitLabel: string;
  /** The submit replaces what is there. */
  danger?: boolean;
  /** Only a cancel button: the step cannot go on. */
  cancelOnly?: boolean;
  children: ReactNode;
}

/** The frame of the export and the restore: cancel beside the step's submit. */
function FullBackupFrame({ frame, cancelOnly = false, ...props }: FullBackupFrameProps) {
  const { busy, onClose } = frame;
  return (
    <BackupDialogFrame
      header={HEADER}
      title={props.title}
      busy={busy}
      onClose={onClose}
      onSubmit={props.onSubmit}
      error={frame.error}
      dataMove
      actions={
        cancelOnly ? (
          <button type="button" disabled={busy} onClick={onClose}>
            取消
          </button>
        ) : (
          <CancelAndSubmit
            busy={busy}
            onCancel={onClose}
            submitLabel={props.submitLabel}
            danger={props.danger}
          />
        )
      }
    >
      {props.children}
    </BackupDialogFrame>
  );
}

export function FullBackupDialog(props: FullBackupDialogProps) {
  return props.mode === "export" ? <ExportForm {...props} /> : <RestoreForm {...props} />;
}

function ExportForm({ onClose }: FullBackupDialogProps) {
  const [password, setPassword] = useState("");
  const [repeat, setRepeat] = useState("");
  const { busy, setBusy, setError, frame } = useStep(onClose);
  const [done, setDone] = useState<{
    settings: number;
    records: number;
    download: DownloadResult;
  } | null>(null);

  const submit = async () => {
    if ([...password].length < MIN_PASSWORD_LENGTH) {
      setError("密码至少需要 8 个字符");
      return;
    }
    if (password !== repeat) {
      setError("两次输入的密码不一致");
      return;
    }
    setError("");
    setBusy(true);
    try {
      const snapshot = await takeSnapshot("full-backup-file");
      const file = await sealFullBackup(snapshot, password);
      const download = await downloadFile(
        fullBackupParts(file),
        fullBackupFileName(),
        FULL_BACKUP_TYPE,
      );
      if (download.state === "failed") setError(downloadFailedText(download.folder));
      else setDone({ ...snapshotCounts(snapshot), download });
    } catch (failure) {
      setError(backupErrorText(failure, "导出没有成功，请再试一次"));
    } finally {
      setBusy(false);
    }
  };

  if (done) {
    return (
      <BackupDialogFrame
        header={HEADER}
        title="完整备份"
        busy={false}
        onClose={onClose}
        onSubmit={onClose}
        dataMove
        actions={
          <button type="submit" className="primary backup-done">
            完成
          </button>
        }
      >
        <p>
          {"已导出：" +
            done.settings +
            " 项设置，" +
            done.records +
            " 条加密记录（话术、图片等）。请把文件放在安全的地方，需要时用「从完整备份恢复」读回来。"}
        </p>
        {done.download.state === "saved" && <p>{"文件" + savedWhereText(done.download) + "。"}</p>}
      </BackupDialogFrame>
    );
  }
  return (
    <FullBackupFrame
      frame={frame}
      title="完整备份"
      onSubmit={() => void submit()}
      submitLabel={busy ? "正在加密…" : "加密并导出"}
    >
      <p>把话术、账号、图片和设置一次性打包，用密码加密。</p>
      <PasswordField
        label="密码"
        placeholder="至少 8 个字符，建议更长"
        value={password}
        busy={busy}
        onChange={setPassword}
      />
      <PasswordField
        label="再次输入"
        placeholder="确认密码"
        value={repeat}
        busy={busy}
        onChange={setRepeat}
      />
      <p className="backup-note">
        {
          "密码越长越安全，建议用 12 个字符以上。请妥善保存，Quillett 无法找回。AI 的密钥不在备份里，换电脑后需要重新填一次。"
        }
      </p>
    </FullBackupFrame>
  );
}

interface ChosenFile {
  name: string;
  file: FullBackupFile;
}

interface PendingRestore {
  snapshot: DataSnapshot;
  incomingImages: number;
  currentImages: number;
}

function RestoreForm({ itemCount, onClose }: FullBackupDialogProps) {
  const [chosen, setChosen] = useState<ChosenFile | null>(null);
  const [password, setPassword] = useState("");
  const [pending, setPending] = useState<PendingRestore | null>(null);
  const { busy, setBusy, setError, frame } = useStep(onClose);
  const fileInput = useRef<HTMLInputElement>(null);
  const safety = useSafetyCopy({ setBusy, setError, onClose });

  const chooseFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const picked = input.files?.[0];
    // Emptied so that picking the same file again reads it again.
    input.value = "";
    if (!picked) return;
    setPending(null);
    setError("");
    try {
      setChosen({ name: picked.name, file: parseFullBackup(await picked.text()) });
    } catch (failure) {
      setChosen(null);
      setError(backupErrorText(failure, NOT_FULL_BACKUP));
    }
  };

  const secretGate = useAccountSecretGate(setError, () => void submit(true), onClose);
  const submit = async (secretChecked = false) => {
    if (safety.left) return;
    if (pending) {
      if (!secretChecked && restoreNeedsAccountSecret(pending.snapshot)) {
        secretGate.ask();
        return;
      }
      setError("");
      setBusy(true);
      try {
        await restoreSnapshot(pending.snapshot);
        reloadPage();
        return;
      } catch (failure) {
        setError(backupErrorText(failure, "恢复没有成功，现有内容没有改动，请再试一次"));
        await safety.recheck();
      }
      setBusy(false);
      return;
    }
    if (!chosen) {
      setError("请先选择完整备份文件");
      return;
    }
    if (password === "") {
      setError("请输入密码");
      return;
    }
    setError("");
    setBusy(true);
    try {
      const snapshot = await openFullBackup(chosen.file, password);
      const currentImages = await currentImageCount();
      setPending({ snapshot, incomingImages: snapshotImageCount(snapshot), currentImages });
    } catch (failure) {
      setError(await restoreStepFailureText(failure, "恢复没有成功，现有内容没有改动，请再试一次"));
    }
    setBusy(false);
  };

  if (secretGate.step) return secretGate.step;
  if (safety.step) return safety.step;
  const submitLabel = busy ? "正在导入…" : pending ? "确认替换" : "验证并替换";
  return (
    <FullBackupFrame
      frame={frame}
      title="从完整备份恢复"
      onSubmit={() => void submit()}
      submitLabel={submitLabel}
      danger={!!pending}
      cancelOnly={safety.left}
    >
      <p>选择完整备份文件。恢复会用文件里的内容替换这里现有的全部内容。</p>
      {safety.left && (
        <SafetyCopyNotice
          words={safety.words}
          busy={busy}
          onPutBack={safety.putBack}
          onKeep={safety.keep}
        />
      )}
      <label>
        <span>备份文件</span>
        <button
          type="button"
          className="backup-file"
          disabled={busy}
          onClick={() => fileInput.current?.click()}
        >
          {chosen ? chosen.name : "选择文件…"}
        </button>
        <input
          ref={fileInput}
          type="file"
          accept="application/json"
          hidden
          onChange={(event) => void chooseFile(event)}
        />
      </label>
      <PasswordField
        label="密码"
        placeholder="输入导出时设置的密码"
        value={password}
        busy={busy}
        onChange={setPassword}
      />
      {pending && !safety.left && (
        <p className="sheet-warning" role="status">
          {"密码正确。继续会用文件里的内容（含 " +
            pending.incomingImages +
            " 张图片）替换现有的 " +
            itemCount +
            " 条内容、" +
            pending.currentImages +
            " 张图片，替换后不能撤销。"}
        </p>
      )}
      <p className="backup-note">导入成功后会自动重新打开。</p>
    </FullBackupFrame>
  );
}
