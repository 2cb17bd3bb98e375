// Every text the automation executor answers with or shows.
import { standardStageMessage } from "../vault/stages";

export const automationMessages = {
  notObject: "命令必须是 JSON 对象",
  unsupportedAction: "不支持的命令",
  numberMissing: "编号不能为空",
  numberFormat: "编号格式必须是 QL-0001",
  folderNotStage: standardStageMessage,
  confirmDelete: "请确认删除后再执行",
  confirmExport: "导出秘密前必须明确确认",
  shortPassword: "备份密码至少需要 8 个字符",
  noChanges: "请至少提供一个要修改的字段",
  emptyTitle: "标题不能为空",
  emptyContent: "英文内容不能为空",
  secretNotFound: "未找到对应的秘密",
  emptyReference: "秘密引用不能为空",
  badReference: "秘密引用格式无效",
  failed: "外部命令执行失败",
  failedToast: "外部修改失败",
  exportedToast: "账号加密备份已生成",
} as const;

export const FAILED_TOAST_MS = 2400;

export const unsupportedFieldText = (name: string) => "不支持的字段 " + name;
export const notTextText = (name: string) => name + " 必须是文本";
export const snippetNotFoundText = (number: string) => "未找到话术 " + number;

const changeWords = { add: "已新增", update: "已更新", move: "已更新", delete: "已移入回收站" };

export const changedToastText = (action: keyof typeof changeWords, number: string) =>
  "外部任务" + changeWords[action] + " " + number;
