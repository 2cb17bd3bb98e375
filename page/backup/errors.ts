// The one error kind whose message the backup dialogs show word for word.

export class BackupError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "BackupError";
  }
}

/** The message of a `BackupError`, else the dialog's own fallback text. */
export function backupErrorText(error: unknown, fallback: string): string {
  return error instanceof BackupError ? error.message : fallback;
}

export const UNBACKABLE_VALUE = "遇到无法备份的数据";
export const WRONG_SNAPSHOT = "文件内容不对";
export const NOT_QUILLET_BACKUP = "这不是 Quillett 的备份文件";
export const NOT_FULL_BACKUP = "这不是完整备份文件";
export const FULL_BACKUP_TOO_NEW = "这份备份的版本太新，请先更新 Quillett";
export const FULL_BACKUP_DAMAGED = "备份文件已损坏";
export const WRONG_PASSWORD = "密码不对，或文件已损坏";
export const SAFETY_COPY_FAILED = "没能先备份现有内容，所以没有导入。现有内容没有改动。";
export const RESTORE_ROLLED_BACK =
  "导入没有成功（可能是磁盘空间不够）。现有内容已经原样保留，没有改动。";
export const RESTORE_BROKEN =
  "导入中断了，而且没能恢复原来的内容。请不要关闭这个窗口，马上联系管理员。";
export const SAFETY_COPY_FIRST = "请先恢复导入前的内容，之后才能再导入。";
export const TRANSACTION_ABORTED = "写入被中断";
