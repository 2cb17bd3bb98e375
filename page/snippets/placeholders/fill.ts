// Filling a snippet's placeholders before it is copied.
import { nameKey, placeholderNames, replaceBlocks } from "../../vault/placeholders";
import { entryOf, withEntry, type NameMap } from "../../vault/nameMap";
import type { VaultItem } from "../../vault/types";

export type FillLanguage = "en" | "zh";

/** The expanded row's fill inputs. */
export interface FillState {
  itemId: string;
  language: FillLanguage;
  values: NameMap<string>;
  /** Names whose value came from the value memory and is not yet confirmed or edited. */
  remembered: string[];
}

const BUILT_IN_OPTIONS: NameMap<readonly string[]> = { Name: ["Beautiful", "Friend", "Lovely"] };
const BUILT_IN_DEFAULTS: NameMap<string> = { Name: "Friend" };

export function builtInValueOptions(name: string): readonly string[] {
  return entryOf(BUILT_IN_OPTIONS, name) ?? [];
}

export function builtInDefault(name: string): string | undefined {
  return entryOf(BUILT_IN_DEFAULTS, name);
}

/** Equal to a built-in option of the name, ignoring case and surrounding white space. */
export function isBuiltInOption(name: string, value: string): boolean {
  const wanted = value.trim().toLocaleLowerCase();
  return builtInValueOptions(name).some((option) => option.toLocaleLowerCase() === wanted);
}

function isBlank(value: string | undefined): boolean {
  return value === undefined || value.trim() === "";
}

export function textForLanguage(item: VaultItem, language: FillLanguage): string {
  if (language === "zh") return item.snippetMeta?.chineseText ?? "";
  return item.secret;
}

export function needsFill(item: VaultItem): boolean {
  const meta = item.snippetMeta;
  if (!meta) return false;
  return (
    (meta.placeholders?.length ?? 0) > 0 ||
    (meta.requiredInputs?.length ?? 0) > 0 ||
    meta.requiresVerification === true
  );
}

export interface FillReadiness {
  ready: boolean;
  missingPlaceholders: string[];
}

export function fillReadiness(
  item: VaultItem,
  values: NameMap<string>,
  language: FillLanguage,
): FillReadiness {
  if (!item.snippetMeta) return { ready: true, missingPlaceholders: [] };
  const missing = placeholderNames(textForLanguage(item, language)).filter((name) =>
    isBlank(entryOf(values, name)),
  );
  return { ready: missing.length === 0, missingPlaceholders: missing };
}

export interface FillResult {
  text: string;
  missing: string[];
}

/**
 * Replaces the blocks of every listed name whose value is not blank with the
 * trimmed value. One pass over the original text: inserted values are never
 * scanned again, so a value holding "[Other]" or "$&" lands literally.
 *
 * A block whose name differs from a listed name only in letter case takes its
 * own value when it has one, else the listed name's value.
 */
export function fillPlaceholders(text: string, values: NameMap<string>): FillResult {
  const names = placeholderNames(text);
  const missing = names.filter((name) => isBlank(entryOf(values, name)));
  const listedByKey = new Map(names.map((name) => [nameKey(name), name]));
  const filled = replaceBlocks(text, (name, block) => {
    const listed = listedByKey.get(nameKey(name)) ?? name;
    const own = entryOf(values, name);
    const value = isBlank(own) ? entryOf(values, listed) : own;
    return value === undefined || isBlank(value) ? block : value.trim();
  });
  return { text: filled, missing };
}

export function initialFillState(
  item: VaultItem,
  firstValues: NameMap<string>,
  language: FillLanguage = "en",
): FillState {
  let values: NameMap<string> = {};
  const remembered: string[] = [];
  for (const name of item.snippetMeta?.placeholders ?? []) {
    const recent = entryOf(firstValues, name);
    if (recent !== undefined && recent !== "") {
      values = withEntry(values, name, recent);
      remembered.push(name);
      continue;
    }
    const fallback = builtInDefault(name);
    if (fallback !== undefined) values = withEntry(values, name, fallback);
  }
  return { itemId: item.id, language, values, remembered };
}
