// Texts of the secure backups of one kind.

export const secureMessages = {
  notSecureBackup: "这不是有效的 Quillett 加密备份",
  accountsUnreadable: "账号里的内容读不出来，备份没有生成，数据没有改动",
  secretExported: "账号备份已导出",
  snippetExported: "话术备份已导出",
  passwordMissing: "请输入备份密码",
  passwordShort: "备份密码至少需要 8 个字符",
  passwordsDiffer: "两次输入的密码不一致",
  exportFailed: "导出失败，请重试",
  importFailed: "备份密码不正确，或文件已经损坏",
} as const;

export const secureToastMs = {
  notSecureBackup: 3600,
  accountsUnreadable: 5000,
  imported: 2400,
  accountsLeftOut: 7000,
} as const;

export const importedText = (mode: "merge" | "replace", count: number) =>
  (mode === "replace" ? "已恢复 " : "已安全导入 ") + count + " 条内容";

export const ACCOUNTS_LOCKED_SUFFIX =
  "。账号页已上锁，备份里的账号内容没有导入。先打开账号页、输入密码，再导入一次";

export const ACCOUNTS_PARTLY_WRITTEN_SUFFIX = "。备份里的账号内容没有全部写入，可以再导入一次";

export const skippedRecordsSuffix = (count: number) =>
  "。备份里有 " + count + " 条账号记录读不出来，没有导入";

export const MIN_BACKUP_PASSWORD_LENGTH = 8;
