// Choosing one day's backup, then confirming the guarded restore of it.
import { useEffect, useMemo, useState } from "react";
import { restoreNeedsAccountSecret } from "../restore/accountCheck";
import { useAccountSecretGate } from "../restore/AccountSecretStep";
import { dailyBackupLabel, backupSizeText } from "./dailyLabels";
import { dailyBackupSize, readDailyBackup } from "./dailyRead";
import {
  addBackConfirmText,
  dayCountsText,
  dayLabel,
  readDaySummary,
  type DaySummary,
} from "./daySummary";
import { keepStoredPictures } from "./keepStoredPictures";
import { pickBackupStore, type BackupFileInfo, type BackupStore } from "./dailyStores";
import { BackupDialogFrame } from "../dialogFrame";
import { backupErrorText } from "../errors";
import { currentImageCount } from "../snapshot/pictureDatabases";
import { restoreSnapshot, restoreStepFailureText } from "../restore/restore";
import { SafetyCopyNotice, useSafetyCopy } from "../restore/SafetyCopyNotice";
import { snapshotImageCount, type DataSnapshot } from "../snapshot/snapshot";

export interface AutoRestoreDialogProps {
  /** The listed daily backups, newest first. */
  backups: BackupFileInfo[];
  itemCount: number;
  onClose: () => void;
  /**
   * Over lost data: each day shows its time and counts, and the restore keeps the stored
   * pictures the day lacks instead of replacing them.
   */
  addBack?: boolean;
}

interface Chosen {
  label: string;
  snapshot: DataSnapshot;
  currentImages: number;
  /** Set when adding back: the confirmation's text. */
  addBackText?: string;
}

/** Each listed day's size, or with `addBack` its summary, worked out one after another. */
function useDayDetails(store: BackupStore, backups: BackupFileInfo[], addBack: boolean) {
  const [sizes, setSizes] = useState<Record<string, number>>({});
  const [summaries, setSummaries] = useState<Record<string, DaySummary>>({});
  useEffect(() => {
    let current = true;
    void (async () => {
      for (const entry of backups) {
        if (addBack) {
          const summary = await readDaySummary(store, entry.name).catch(() => undefined);
          if (!current) return;
          if (summary) setSummaries((known) => ({ ...known, [entry.name]: summary }));
        } else {
          const size = await dailyBackupSize(store, entry);
          if (!current) return;
          setSizes((known) => ({ ...known, [entry.name]: size }));
        }
      }
    })();
    return () => {
      current = false;
    };
  }, [backups, store, addBack]);
  return { sizes, summaries };
}

function reloadPage(): void {
  location.reload();
}

function dayButtonText(entry: BackupFileInfo, size?: number, summary?: DaySummary): string {
  if (summary) return dayLabel(entry.name, summary) + " · " + dayCountsText(summary);
  return dailyBackupLabel(entry.name) + " · " + backupSizeText(size ?? entry.size);
}

export function AutoRestoreDialog({
  backups,
  itemCount,
  onClose,
  addBack = false,
}: AutoRestoreDialogProps) {
  const store = useMemo(() => pickBackupStore(), []);
  const { sizes, summaries } = useDayDetails(store, backups, addBack);
  const [chosen, setChosen] = useState<Chosen | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const safety = useSafetyCopy({ setBusy, setError, onClose });

  const choose = async (entry: BackupFileInfo) => {
    setError("");
    setBusy(true);
    try {
      const snapshot = await readDailyBackup(store, entry.name);
      const currentImages = await currentImageCount();
      const label = dailyBackupLabel(entry.name);
      if (addBack) {
        const summary = summaries[entry.name] ?? (await readDaySummary(store, entry.name));
        const kept = await keepStoredPictures(snapshot);
        const text = addBackConfirmText(
          dayLabel(entry.name, summary),
          summary,
          kept.kept,
          kept.unreadable,
        );
        setChosen({ label, snapshot: kept.snapshot, currentImages, addBackText: text });
      } else {
        setChosen({ label, snapshot, currentImages });
      }
    } catch (failure) {
      setError(await restoreStepFailureText(failure, "没能读取这份备份，现有内容没有改动"));
    } finally {
      setBusy(false);
    }
  };

  const secretGate = useAccountSecretGate(setError, () => void confirm(true), onClose);
  const confirm = async (secretChecked = false) => {
    if (!chosen) return;
    if (!secretChecked && restoreNeedsAccountSecret(chosen.snapshot)) {
      secretGate.ask();
      return;
    }
    setError("");
    setBusy(true);
    try {
      await restoreSnapshot(chosen.snapshot);
      reloadPage();
    } catch (failure) {
      setError(backupErrorText(failure, "恢复没有成功，现有内容没有改动，请再试一次"));
      await safety.recheck();
      setBusy(false);
    }
  };

  const notice = safety.left && (
    <SafetyCopyNotice
      words={safety.words}
      busy={busy}
      onPutBack={safety.putBack}
      onKeep={safety.keep}
    />
  );

  const frame = { header: "自动备份", title: "从自动备份恢复", busy, onClose, error };
  if (secretGate.step) return secretGate.step;
  if (safety.step) return safety.step;
  if (chosen) {
    const pictures = snapshotImageCount(chosen.snapshot);
    return (
      <BackupDialogFrame
        {...frame}
        onSubmit={() => {
          if (!safety.left) void confirm();
        }}
        actions={
          <>
            <button
              type="button"
              className="btn secondary"
              disabled={busy}
              onClick={() => {
                setError("");
                setChosen(null);
              }}
            >
              返回
            </button>
            {!safety.left && (
              <button type="submit" className="btn danger" disabled={busy}>
                {busy ? "正在恢复…" : addBack ? "确认恢复" : "确认替换"}
              </button>
            )}
          </>
        }
      >
        {notice || (
          <p>
            {chosen.addBackText ??
              "继续会用 " +
                chosen.label +
                " 的备份（含 " +
                pictures +
                " 张图片）替换现有的 " +
                itemCount +
                " 条内容、" +
                chosen.currentImages +
                " 张图片。替换前会先留一份现有内容，出错会自动恢复。"}
          </p>
        )}
      </BackupDialogFrame>
    );
  }
  return (
    <BackupDialogFrame
      {...frame}
      actions={
        <button type="button" className="btn secondary" disabled={busy} onClick={onClose}>
          取消
        </button>
      }
    >
      <p>
        {addBack
          ? "选一天的备份。选好后会先显示要恢复哪些内容，确认以后才会恢复。"
          : "选一天的备份。选好后会先显示要替换多少内容，确认以后才会替换。"}
      </p>
      {notice}
      <div className="auto-backup-days">
        {backups.map((entry) => (
          <button
            key={entry.name}
            type="button"
            className="backup-file"
            disabled={busy || safety.left}
            onClick={() => void choose(entry)}
          >
            {dayButtonText(entry, sizes[entry.name], summaries[entry.name])}
          </button>
        ))}
      </div>
    </BackupDialogFrame>
  );
}
