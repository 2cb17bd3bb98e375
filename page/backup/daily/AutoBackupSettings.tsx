// The settings rows of the daily backups: the switch with the newest day or
// the last failure, and the way into a restore.
import { useCallback, useEffect, useState } from "react";
import { SegmentedControl } from "../../ui/components";
import { KEY_AUTO_BACKUP_ENABLED } from "../../storage/storageKeys";
import { saveFailureText } from "../../vault/saveMessages";
import { setItemMirrored } from "../../storage/mirroredWrite";
import { AutoRestoreDialog } from "./AutoRestoreDialog";
import { autoBackupErrorText, dailyBackupLabel } from "./dailyLabels";
import { autoBackupEnabled, readAutoBackupError, type AutoBackupError } from "./dailyRun";
import { pickBackupStore, type BackupFileInfo } from "./dailyStores";
import { AUTO_BACKUP_EVENT } from "./useDailyBackup";

export interface AutoBackupSettingsProps {
  /** Vault items now, for the restore's confirmation. */
  itemCount: number;
}

/** Marks a row for the settings search. */
const rowMark = { "data-settings-row": "" } as const;

export function AutoBackupSettings({ itemCount }: AutoBackupSettingsProps) {
  const [enabled, setEnabled] = useState(() => autoBackupEnabled());
  const [failure, setFailure] = useState<AutoBackupError | null>(() => readAutoBackupError());
  const [backups, setBackups] = useState<BackupFileInfo[] | null>(null);
  const [choosing, setChoosing] = useState(false);
  const [switchError, setSwitchError] = useState("");

  const reload = useCallback(() => {
    setFailure(readAutoBackupError());
    let current = true;
    pickBackupStore()
      .list()
      .catch((): BackupFileInfo[] => [])
      .then((list) => {
        if (current) setBackups(list);
      });
    return () => {
      current = false;
    };
  }, []);

  useEffect(() => reload(), [reload, choosing]);
  useEffect(() => {
    let cancel = () => {};
    const onAttempt = () => {
      cancel();
      cancel = reload();
    };
    window.addEventListener(AUTO_BACKUP_EVENT, onAttempt);
    return () => {
      cancel();
      window.removeEventListener(AUTO_BACKUP_EVENT, onAttempt);
    };
  }, [reload]);

  const setSwitch = (value: "on" | "off") => {
    setEnabled(value === "on");
    setSwitchError("");
    setItemMirrored(localStorage, KEY_AUTO_BACKUP_ENABLED, value).catch((error: unknown) => {
      // What the refused write left stored: a later flip under way, or the last confirmed state.
      setEnabled(autoBackupEnabled());
      setSwitchError(saveFailureText(error));
    });
  };

  const newest = backups?.[0];
  const description =
    "每天自动存一份完整备份，保留最近 7 份" +
    (newest ? "；最近一份：" + dailyBackupLabel(newest.name) : "；还没有备份");
  return (
    <>
      <div className="settings-row" {...rowMark}>
        <div>
          <strong>每天自动备份</strong>
          <small>{description}</small>
          {enabled && failure && (
            <small className="auto-backup-error" role="status">
              {autoBackupErrorText(failure)}
            </small>
          )}
          {switchError && (
            <small className="auto-backup-error" role="alert">
              {switchError}
            </small>
          )}
        </div>
        <div className="settings-row-control">
          <SegmentedControl
            mode="radio"
            label="每天自动备份"
            options={[
              { value: "off", label: "关" },
              { value: "on", label: "开" },
            ]}
            value={enabled ? "on" : "off"}
            onSelect={setSwitch}
          />
        </div>
      </div>
      <div className="settings-row" {...rowMark}>
        <div>
          <strong>从自动备份恢复</strong>
          <small>选一天的备份，恢复前会先告诉你要替换多少内容，并再问一次</small>
        </div>
        <div className="settings-row-control">
          <button
            type="button"
            className="btn secondary"
            disabled={!backups || backups.length === 0}
            onClick={() => setChoosing(true)}
          >
            选择…
          </button>
        </div>
      </div>
      {choosing && backups && (
        <AutoRestoreDialog
          backups={backups}
          itemCount={itemCount}
          onClose={() => setChoosing(false)}
        />
      )}
    </>
  );
}
