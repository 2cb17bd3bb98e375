// The import plan of a phrase table: the new snippets, the duplicates and the row errors, decided
// once against the vault as it is at preview time.
import { duplicateKey } from "../vault/document";
import { orderStandardStages } from "../vault/stages";
import type { VaultData, VaultItem } from "../vault/types";
import type { SheetRecord } from "./records";
import { rowToSnippet, type NewSnippet } from "./rowMapping";

export interface SheetImportPlan {
  totalCount: number;
  importableCount: number;
  duplicateCount: number;
  errorCount: number;
  errors: string[];
  /** The stage folders of the items, in the stages' fixed order. */
  folders: string[];
  items: VaultItem[];
}

/**
 * Plans the import of the records. `rowNumbers` gives each record's sheet row for the messages;
 * without it the records count from row 2, the row below a header.
 */
export function planSheetImport(
  records: readonly SheetRecord[],
  currentItems: readonly VaultItem[],
  newId: () => string,
  now: number,
  rowNumbers?: readonly number[],
): SheetImportPlan {
  const results = records.map((record, index) =>
    rowToSnippet(record, rowNumbers?.[index] ?? index + 2),
  );
  const mapped: NewSnippet[] = [];
  const errors: string[] = [];
  for (const result of results) {
    if (result.item) mapped.push(result.item);
    else errors.push(result.error);
  }
  const sceneCounts = new Map<string, number>();
  for (const item of mapped) {
    const scene = item.snippetMeta.scene;
    sceneCounts.set(scene, (sceneCounts.get(scene) ?? 0) + 1);
  }

  const known = new Set(currentItems.map(duplicateKey));
  const items: VaultItem[] = [];
  let duplicateCount = 0;
  for (const item of mapped) {
    const { scene, action } = item.snippetMeta;
    const label = (sceneCounts.get(scene) ?? 0) > 1 ? scene + " · " + action : scene;
    const labelled = { ...item, label };
    const key = duplicateKey(labelled);
    if (known.has(key)) {
      duplicateCount += 1;
      continue;
    }
    known.add(key);
    items.push({ ...labelled, id: newId(), createdAt: now, updatedAt: now });
  }
  return {
    totalCount: records.length,
    importableCount: items.length,
    duplicateCount,
    errorCount: errors.length,
    errors,
    folders: orderStandardStages(items.map((item) => item.folder ?? "")),
    items,
  };
}

/** The vault with the plan's items in front and its stage folders added where missing. */
export function withSheetImport(data: VaultData, plan: SheetImportPlan): VaultData {
  const present = new Set(data.folders.snippet);
  return {
    ...data,
    items: [...plan.items, ...data.items],
    folders: {
      ...data.folders,
      snippet: [...data.folders.snippet, ...plan.folders.filter((name) => !present.has(name))],
    },
  };
}
