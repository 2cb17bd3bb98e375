// The hub's own toast texts and how long each stays.

export const hubMessages = {
  useMarkFailed: "已复制，但使用记录保存失败",
  orderSaved: "顺序已更新",
  folderOrderSaved: "目录顺序已更新",
  orderFailed: "排序保存失败，原顺序已保留",
  folderOrderFailed: "目录排序保存失败，原顺序已保留",
  trashFailed: "移入回收站失败，条目保持原位",
  restoreFailed: "恢复失败，内容仍保留在回收站",
  restoredOne: "已恢复到原目录",
  moveFailed: "移动失败，条目保持原位",
  movedUnfiled: "已移到未分类",
  pinFailed: "收藏保存失败，请重试",
  emptyTrashFailed: "清空失败，回收站没有变化",
  folderSaveFailed: "保存失败，目录保持原样",
  folderNameMissing: "请输入目录名称",
  folderCreateFailed: "创建失败，请重试",
  folderCreated: "目录已创建",
  folderExists: "目录已存在，已打开",
  folderRenamed: "目录已重命名",
  colorUpdated: "颜色已更新",
  purged: "已永久删除",
  undoOne: "已移入回收站",
  pictureUndo: "图片已移入回收站",
} as const;

export const hubToastMs = {
  order: 1800,
  failure: 2400,
  move: 2000,
  folder: 2000,
  folderError: 2800,
  emptyTrash: 3600,
} as const;

export const UNDO_MS = 6000;
export const COPIED_MS = 1250;
export const COLLAPSE_MS = 260;

export function undoOfferText(count: number): string {
  return count > 1 ? "已移入回收站 " + count + " 条" : hubMessages.undoOne;
}

export function restoredText(count: number): string {
  return count > 1 ? "已恢复 " + count + " 条" : hubMessages.restoredOne;
}

export function movedText(folder: string): string {
  return folder === "" ? hubMessages.movedUnfiled : "已移动到「" + folder + "」";
}

export function bulkMovedText(count: number, folder: string): string {
  return folder === ""
    ? "已把 " + count + " 条移到未分类"
    : "已把 " + count + " 条移到「" + folder + "」";
}

export function folderDeletedText(name: string): string {
  return "已删除目录「" + name + "」";
}

export function purgedCountText(count: number): string {
  return "已永久删除 " + count + " 条";
}
