// Texts of the company library.
export const NOT_A_LIBRARY = "这不是有效的公司话术库文件";
export const NO_LIBRARY_URL = "还没有填公司话术库地址";
export const BAD_LIBRARY_URL = "地址不对，要以 https:// 开头";
export const LIBRARY_UNREACHABLE = "无法连接到公司话术库地址";
export const SYNC_FAILED = "同步没有成功，你的话术没有变化";
export const EXPORTED_TOAST = "已导出公司话术库文件";
export const AUTO_SYNC_PREFIX = "共享话术已同步：";
export const AUTO_SYNC_TOAST_MS = 3_600;
export const UP_TO_DATE = "已是最新，没有变化";
export const MARK_UPDATE = "公司版有更新";
export const MARK_RETIRED = "公司已停用";

export function libraryStatusText(status: number): string {
  return "公司话术库地址打不开（" + status + "）";
}
