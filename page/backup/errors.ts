// The one error kind whose message the backup dialogs show word for word, and the causes a
// failure names in the user's words.
import { isSpaceFailure, mirrorFailureCause } from "../vault/saveMessages";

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
export const SAFETY_COPY_FIRST = "请先选择恢复导入前的内容，或保留现在的内容，之后才能再导入。";
export const TRANSACTION_ABORTED = "写入被中断";

/** A failure whose cause is known in the user's words (`causeText`), whatever the engine said. */
export class NamedCauseError extends Error {
  constructor(
    readonly causeText: string,
    cause?: unknown,
  ) {
    super(causeText, { cause });
    this.name = "NamedCauseError";
  }
}

/** A database whose file is damaged: it does not open while a new database takes writes. */
export class DamagedDatabaseError extends NamedCauseError {
  constructor(
    readonly database: string,
    causeText: string,
    cause?: unknown,
  ) {
    super(causeText, cause);
    this.name = "DamagedDatabaseError";
  }
}

export const CAUSE_NO_SPACE = "磁盘空间不够";
export const NO_ROOM_TO_RESTORE =
  "磁盘空间不够，现在没法恢复。请先腾出一些空间再试，现有内容没有改动。";
export const CAUSE_KEY_STORE = "本机保存密钥的数据库无法写入";
export const CAUSE_PICTURES_DAMAGED = "本机保存图片的数据已损坏";
export const CAUSE_THUMBS_DAMAGED = "本机保存缩略图的数据已损坏";
export const CAUSE_SAFETY_COPY_DAMAGED = "本机保存的导入前副本已损坏";

/** The cause of a failure in the user's words, or "" when none is known. */
export function failureCause(error: unknown): string {
  let current: unknown = error;
  for (let level = 0; level < 3 && current instanceof Error; level += 1) {
    if (current instanceof NamedCauseError) return current.causeText;
    current = current.cause;
  }
  if (isSpaceFailure(error)) return CAUSE_NO_SPACE;
  return mirrorFailureCause(error) ?? "";
}
