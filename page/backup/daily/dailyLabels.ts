// Texts the settings rows and the restore dialog show for daily backups.
import { parseDailyBackupName } from "./dailyFile";
import type { AutoBackupError } from "./dailyRun";

/** "M月D日" of a daily backup name, without leading zeros; any other name as it is. */
export function dailyBackupLabel(name: string): string {
  const date = parseDailyBackupName(name);
  return date ? `${date.month}月${date.day}日` : name;
}

function localDayText(time: number): string {
  const date = new Date(time);
  return `${date.getMonth() + 1}月${date.getDate()}日`;
}

export function autoBackupErrorText(error: AutoBackupError): string {
  const date = localDayText(error.at);
  return error.reason === "space"
    ? `最近一次自动备份没有成功（${date}）：空间不够或内容太多，存不下。可以清理一下电脑空间，或用「完整备份」手动存一份。`
    : `最近一次自动备份没有成功（${date}）。会自动再试，也可以用「完整备份」手动存一份。`;
}

const MEGABYTE = 1_048_576;

/** Megabytes with one decimal from 1 MiB, else whole kilobytes (at least 1). */
export function backupSizeText(bytes: number): string {
  if (bytes >= MEGABYTE) return `${(bytes / MEGABYTE).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}
