// The seven fixed conversation stages of the snippet folders.

export const standardStages: readonly string[] = [
  "询盘接待",
  "产品样品",
  "报价成交",
  "定制生产",
  "客户跟进",
  "物流清关",
  "售后争议",
];

// A Map, so that user text such as "constructor" is never mistaken for an entry.
export const stageAliases: ReadonlyMap<string, string> = new Map([
  ["开发", "询盘接待"],
  ["需求", "询盘接待"],
  ["产品", "产品样品"],
  ["样品", "产品样品"],
  ["库存", "产品样品"],
  ["报价", "报价成交"],
  ["下单", "报价成交"],
  ["定制", "定制生产"],
  ["生产", "定制生产"],
  ["跟进", "客户跟进"],
  ["维护", "客户跟进"],
  ["物流", "物流清关"],
  ["售后", "售后争议"],
]);

const stageSet: ReadonlySet<string> = new Set(standardStages);

export const standardStageMessage = "话术目录只能使用标准目录：" + standardStages.join("、");

export function isStandardStage(name: unknown): boolean {
  return typeof name === "string" && stageSet.has(name);
}

/** The stage for a stage name or an alias (after trimming), else empty text. */
export function mapStage(name: unknown): string {
  if (typeof name !== "string") return "";
  const trimmed = name.trim();
  if (stageSet.has(trimmed)) return trimmed;
  return stageAliases.get(trimmed) ?? "";
}

export type StageCheck = { ok: true; stage: string } | { ok: false; error: string };

export function requireStandardStage(name: unknown): StageCheck {
  const trimmed = typeof name === "string" ? name.trim() : "";
  return stageSet.has(trimmed)
    ? { ok: true, stage: trimmed }
    : { ok: false, error: standardStageMessage };
}

/** The standard stages that occur in the names, in their fixed order. */
export function orderStandardStages(names: Iterable<string>): string[] {
  const present = new Set(names);
  return standardStages.filter((stage) => present.has(stage));
}
