// Texts the save pipeline shows, and the quota test behind the choice between them.

export const saveMessages = {
  storageFull: "存储空间满了，请清空回收站或删掉不用的内容",
  storageNearlyFull: "存储空间快满了，请清空回收站或删掉不用的内容",
  saveFailed: "保存失败，当前内容仍保留，请重试",
  laterSaveFailed: "最近的改动保存失败，请再操作一次",
  startupUnavailable: "本地数据无法打开，原数据和密钥已保留。请重试。",
  startupUnreadable:
    "本地数据读取失败，原数据和密钥已保留。请重试；如仍失败，请先备份应用数据再排查。",
  startupMissing:
    "本地数据不见了：本机没有找到保存的内容，但还有自动备份。请从自动备份恢复，或确认从空白开始。",
  reloading: "正在重新加载…",
  refreshed: "已刷新",
  refreshFailed: "刷新失败，当前数据未改变",
  trashPurgeFailed: "自动清理回收站失败，内容已保留",
} as const;

/**
 * Said once at start when the shell's copy came back over local storage: `lost` when local
 * storage's vault or key was missing or damaged, else it was only behind what was confirmed.
 */
export function recoveredText(savedAt: string, lost: boolean): string {
  return lost
    ? `本地存储的数据缺失或损坏，已恢复到 ${savedAt} 保存的内容`
    : `已从本机保存的副本恢复 ${savedAt} 的内容`;
}

/** How long each toast of the pipeline stays, ms; 0 keeps it until replaced. */
export const saveToastMs = {
  laterSaveFailed: 4800,
  storageNearlyFull: 3600,
  reloading: 0,
  refreshed: 1800,
  refreshFailed: 2400,
  trashPurgeFailed: 2800,
  recovered: 8000,
} as const;

const quotaNames: ReadonlySet<unknown> = new Set([
  "QuotaExceededError",
  "NS_ERROR_DOM_QUOTA_REACHED",
]);
const quotaCodes: ReadonlySet<unknown> = new Set([22, 1014]);

/** The error, its cause or that one's cause is a storage quota failure. */
export function isQuotaError(error: unknown): boolean {
  let current: unknown = error;
  for (let level = 0; level < 3; level += 1) {
    if (typeof current !== "object" || current === null) return false;
    const record = current as { name?: unknown; code?: unknown; cause?: unknown };
    if (quotaNames.has(record.name) || quotaCodes.has(record.code)) return true;
    current = record.cause;
  }
  return false;
}

const SPACE_SIGNS =
  /quota|too-large|no space|not enough space|disk full|disk is full|invalid string length|allocation failed|os error (?:28|39|112)\b/i;

function errorText(error: unknown): string {
  if (error instanceof Error || error instanceof DOMException) {
    return `${error.name} ${error.message}`;
  }
  return String(error);
}

/** Whether the error reads as a full disk or a storage quota, in any engine's or shell's words. */
export function isSpaceFailure(error: unknown): boolean {
  return isQuotaError(error) || SPACE_SIGNS.test(errorText(error));
}

export interface SaveResult {
  saved: boolean;
  /** Empty when saved; otherwise the text the form shows. */
  error: string;
}

// The shell's words for the file failures a user can do something about.
const causes: ReadonlyArray<[RegExp, string]> = [
  [/\(os error (1|13)\)$/, "没有写入数据文件夹的权限"],
  [/\(os error 30\)$/, "数据所在的磁盘是只读的"],
  [/\(os error 5\)$/, "磁盘读写出错"],
];

/** Why the shell could not keep the save: a sentence for the common causes, else its text. */
export function mirrorFailureCause(error: unknown): string | undefined {
  if (!(error instanceof Error) || error.name !== "MirrorWriteError" || !error.message) {
    return undefined;
  }
  return causes.find(([pattern]) => pattern.test(error.message))?.[1] ?? error.message;
}

/** The text a failed save shows: the storage-full text, or the failure with its cause. */
export function saveFailureText(error: unknown): string {
  if (isQuotaError(error)) return saveMessages.storageFull;
  const cause = mirrorFailureCause(error);
  return cause ? `${saveMessages.saveFailed}（原因：${cause}）` : saveMessages.saveFailed;
}

export async function trySave(save: () => Promise<unknown>): Promise<SaveResult> {
  try {
    await save();
    return { saved: true, error: "" };
  } catch (error) {
    return { saved: false, error: saveFailureText(error) };
  }
}
