// The built-in sample phrases: put in from the settings, taken out again without touching the
// user's own phrases. Samples are known by their ids; an edited one counts as the user's.
import { planSheetImport } from "../import";
import { duplicateKey } from "../vault/document";
import { sampleRows } from "./sampleRows";
import { kindOf, type VaultItem } from "../vault/types";
import { isTrashed } from "../vault/views";

export const SAMPLE_ID_PREFIX = "sample-snippet-";

export const isSampleSnippet = (item: VaultItem): boolean =>
  kindOf(item) === "snippet" && item.id.startsWith(SAMPLE_ID_PREFIX);

/** The sample rows through the phrase-table import: the same ids on every call. */
export function createSampleSnippets(now: number): { items: VaultItem[]; folders: string[] } {
  let next = 0;
  const plan = planSheetImport(sampleRows, [], () => SAMPLE_ID_PREFIX + ++next, now);
  return { items: plan.items, folders: plan.folders };
}

export interface SampleImportPlan {
  add: VaultItem[];
  revive: string[];
  folders: string[];
}

export function planSampleImport(items: readonly VaultItem[], now: number): SampleImportPlan {
  const ids = new Set(items.map((item) => item.id));
  const userCopies = new Set(
    items
      .filter((item) => kindOf(item) === "snippet" && !item.id.startsWith(SAMPLE_ID_PREFIX))
      .map(duplicateKey),
  );
  const add = createSampleSnippets(now).items.filter(
    (sample) => !ids.has(sample.id) && !userCopies.has(duplicateKey(sample)),
  );
  const revive = items
    .filter((item) => isSampleSnippet(item) && isTrashed(item))
    .map((item) => item.id);
  const folders = [...new Set(add.map((item) => item.folder ?? "").filter((name) => name !== ""))];
  return { add, revive, folders };
}

export function applySampleImport(
  items: readonly VaultItem[],
  plan: SampleImportPlan,
): VaultItem[] {
  const revive = new Set(plan.revive);
  const kept = items.map((item) => {
    if (!revive.has(item.id)) return item;
    const copy = { ...item };
    delete copy.deletedAt;
    return copy;
  });
  return [...plan.add, ...kept];
}

export interface ClearableSamples {
  ids: string[];
  names: string[];
  keptEdited: number;
}

export function findClearableSamples(items: readonly VaultItem[]): ClearableSamples {
  const live = items.filter((item) => isSampleSnippet(item) && !isTrashed(item));
  const unedited = live.filter((item) => item.updatedAt === item.createdAt);
  return {
    ids: unedited.map((item) => item.id),
    names: unedited.map((item) => item.label),
    keptEdited: live.length - unedited.length,
  };
}

export function samplePreviewText(preview: { count: number; keptEdited: number }): string {
  const { count, keptEdited } = preview;
  if (count === 0) {
    return keptEdited > 0
      ? "没有可清除的测试内容（" + keptEdited + " 条你改过的会保留）"
      : "现在没有可清除的测试内容";
  }
  return (
    "将清除：" +
    "话术 " +
    count +
    " 条" +
    (keptEdited > 0 ? "；你改过的 " + keptEdited + " 条会保留" : "")
  );
}
