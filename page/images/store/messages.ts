// The picture store's messages, shown to the user as they are.
import { isQuotaError, saveMessages } from "../../vault/saveMessages";

export const imageMessages = {
  notFound: "找不到这张图片",
  folderNotFound: "找不到这个目录",
  unsupportedType: "只支持 PNG、JPG、WebP、GIF 图片",
  tooLarge: "图片太大，最多 10 MB",
  undecodable: "这张图片打不开",
  interrupted: "图片保存被中断",
  folderNameEmpty: "目录名不能为空",
  folderNameLong: "目录名最多 20 个字",
  folderNameTaken: "目录名已存在",
  tooManyFolders: "目录最多 30 个",
  badColor: "颜色不对",
  cannotCopy: "这张图片无法复制",
} as const;

export function unreadableImageText(id: string): string {
  return "有图片无法读取，数据没有改动（" + id + "）";
}

/** Store and gallery messages are Chinese sentences; other errors get a caller's fallback. */
export function hasChineseText(text: string): boolean {
  return /[\u4e00-\u9fff]/.test(text);
}

/** A store that ran out of space says so, whatever the engine's own words. */
export function displayedError(error: unknown, fallback: string): string {
  if (isQuotaError(error)) return saveMessages.storageFull;
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return hasChineseText(message) ? message : fallback;
}
