// One phrase-table record to one snippet: stage, scene, action, product groups, texts,
// placeholders, required inputs and usage note.
import { mapStage } from "../vault/stages";
import { newSnippetColor, type SnippetMeta, type VaultItem } from "../vault/types";
import { placeholderNames } from "../vault/placeholders";
import { rowMessages } from "./messages";
import { productGroupsOf } from "./products";
import type { SheetRecord } from "./records";

/** A snippet as a row gives it, before it has an id and times. */
export type NewSnippet = Omit<VaultItem, "id" | "createdAt" | "updatedAt"> & {
  snippetMeta: SnippetMeta;
};

export type SheetRowResult =
  | { sourceRow: number; item: NewSnippet; error?: undefined }
  | { sourceRow: number; error: string; item?: undefined };

function cellString(record: SheetRecord, title: string): string {
  return Object.hasOwn(record, title) ? String(record[title]).trim() : "";
}

export function parseRequiredInputs(text: string): string[] {
  if (text === "") return [];
  const seen = new Set<string>();
  const names: string[] = [];
  for (const piece of text.split(/[,，、;；|\r\n]+/)) {
    const name = piece.trim().replace(/^\[/, "").replace(/\]$/, "").trim();
    const key = name.toLowerCase();
    if (name === "" || seen.has(key)) continue;
    seen.add(key);
    names.push(name);
  }
  return names;
}

const CHECKED_FACTS = /确认[^\r\n]*(金额|价格|库存|时效|日期|地址|运费)/;
const RISKY_INPUTS = [
  "price",
  "cost",
  "amount",
  "stock",
  "inventory",
  "date",
  "address",
  "shipping",
  "金额",
  "价格",
  "库存",
  "日期",
  "地址",
  "运费",
];

/** Whether a reply asks the agent to check facts before it is sent. */
export function needsVerification(usageNote: string, requiredInputs: readonly string[]): boolean {
  if (/核实|金额|库存|时效/.test(usageNote) || CHECKED_FACTS.test(usageNote)) return true;
  return requiredInputs.some((input) => {
    const lower = input.toLowerCase();
    return RISKY_INPUTS.some((word) => lower.includes(word));
  });
}

export function rowToSnippet(record: SheetRecord, row: number): SheetRowResult {
  const english = cellString(record, "英文即时消息");
  const stageText = cellString(record, "沟通阶段");
  const scene = cellString(record, "具体场景");
  const action = cellString(record, "核心动作");
  if (english === "") return { sourceRow: row, error: rowMessages.noEnglish(row) };
  if (stageText === "" || scene === "" || action === "") {
    return { sourceRow: row, error: rowMessages.noStageSceneAction(row) };
  }
  const stage = mapStage(stageText);
  if (stage === "") return { sourceRow: row, error: rowMessages.unknownStage(row, stageText) };

  const chinese = cellString(record, "中文对照");
  const product = cellString(record, "产品/业务");
  const usageNote = cellString(record, "使用备注");
  const placeholders = placeholderNames(english + "\n" + chinese);
  const placeholderKeys = new Set(placeholders.map((name) => name.toLowerCase()));
  const requiredInputs = parseRequiredInputs(cellString(record, "可替换变量")).filter(
    (name) => !placeholderKeys.has(name.toLowerCase()),
  );
  return {
    sourceRow: row,
    item: {
      label: scene,
      secret: english,
      note: "",
      color: newSnippetColor,
      kind: "snippet",
      summary: action,
      folder: stage,
      pinned: false,
      snippetMeta: {
        stage,
        scene,
        action,
        productGroups: productGroupsOf(product),
        rawProduct: product,
        chineseText: chinese,
        placeholders,
        requiredInputs,
        usageNote,
        requiresVerification: needsVerification(usageNote, requiredInputs),
        sourceRow: row,
      },
    },
  };
}
