// Texts of the phrase-table import.

export const REQUIRED_COLUMNS = [
  "标题",
  "沟通阶段",
  "具体场景",
  "核心动作",
  "英文即时消息",
  "中文对照",
];

export const sheetMessages = {
  wrongType: "仅支持 XLSX 和 CSV 文件",
  tooLarge: "表格文件太大，请拆成几个小文件再导入",
  badWorkbook: "无法读取这个表格文件，请确认它是有效的 XLSX 文件",
  noSheet: "表格中没有可读取的工作表",
  csvNotUtf8:
    "这个 CSV 文件不是 UTF-8 编码，读不出列名。请在表格程序中另存为“CSV UTF-8”或 XLSX 文件后再导入",
  unreadable: "无法读取这份话术表格",
  importFailed: "导入没有成功，原来的内容没有改动",
} as const;

export const SHEET_TOAST_MS = 4000;
export const IMPORTED_TOAST_MS = 2600;

export const missingColumnsText = (titles: readonly string[]) => "缺少必需列：" + titles.join("、");
export const importedText = (count: number) => "已导入 " + count + " 条话术";

export const rowMessages = {
  noEnglish: (row: number) => "第 " + row + " 行：英文即时消息不能为空",
  noStageSceneAction: (row: number) => "第 " + row + " 行：沟通阶段、具体场景和核心动作不能为空",
  unknownStage: (row: number, value: string) =>
    "第 " + row + " 行：沟通阶段“" + value + "”不是标准目录",
};

/** A failure whose message is meant for the user as it stands. */
export class SheetImportError extends Error {
  override name = "SheetImportError";
}
