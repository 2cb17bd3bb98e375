// Field limits and the editor's fixed texts.
import { folderNameLimit } from "../../../vault/folders";
import { standardStages } from "../../../vault/stages";
import { noteLimit, summaryTipLimit } from "../../../vault/text";
import { newNoteColor, newSnippetColor } from "../../../vault/types";

export const TITLE_MAX_LENGTH = 60;
export const FOLDER_MAX_LENGTH = folderNameLimit;
/** Code points of the tip line of a snippet without snippet data. */
export const SUMMARY_MAX_LENGTH = summaryTipLimit;
/** Code points of a note's remark. */
export const NOTE_MAX_LENGTH = noteLimit;
/** Code points a highlight block may wrap. */
export const HIGHLIGHT_MAX_LENGTH = 40;

export const TEXT_AREA_ROWS = 6;
export const CHINESE_TEXT_ROWS = 3;
export const USAGE_NOTE_ROWS = 3;
/** Snippet text areas grow with their content between these line counts. */
export const GROW_MIN_LINES = 3;
export const GROW_MAX_LINES = 9;
export const FALLBACK_LINE_HEIGHT_PX = 20;

export const NEW_SNIPPET_COLOR = newSnippetColor;
export const NEW_NOTE_COLOR = newNoteColor;
export const FIRST_STAGE_FOLDER = standardStages[0];

export const SUMMARY_LIMIT_NOTE = "可选，最多 " + SUMMARY_MAX_LENGTH + " 字";

export const HIGHLIGHT_MESSAGES = {
  empty: "先选中一段文字，再设为高亮",
  forbidden: "选中的文字里不能有方括号或换行",
  tooLong: "高亮的文字最多 " + HIGHLIGHT_MAX_LENGTH + " 个字",
  alreadyBlock: "这里已经是高亮块了",
  noBlock: "光标放在高亮块里，再取消高亮",
} as const;

export const AI_UNAVAILABLE_NOTICE =
  "还没有可用的 AI：请在 设置 → AI 里填写自己的接口，才能润色；「AI 整理」仍可使用";
export const AI_DONE_NOTICE = { polish: "已润色", organize: "已整理" } as const;

export const SAVED_TOAST = { updated: "条目已更新", created: "条目已加密保存" } as const;
