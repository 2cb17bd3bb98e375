// What one fill-and-copy press does: ask for missing values, ask to confirm remembered
// ones, or copy the filled text.
import {
  fillPlaceholders,
  fillReadiness,
  textForLanguage,
  type FillState,
} from "./placeholders/fill";
import { placeholderNames } from "../vault/placeholders";
import { entryOf, type NameMap } from "../vault/nameMap";
import type { VaultItem } from "../vault/types";

export type FillDecision =
  | { action: "nothing" }
  | { action: "missing"; names: string[]; message: string; state: FillState }
  | { action: "confirm"; names: string[]; message: string; state: FillState }
  | { action: "copy"; text: string; state: FillState };

export const MISSING_MS = 2200;
export const CONFIRM_MS = 3600;

export function missingMessage(names: readonly string[]): string {
  return "先填写：" + names.join("、");
}

export function confirmMessage(names: readonly string[], values: NameMap<string>): string {
  const parts = names.map((name) => name + "（" + (entryOf(values, name) ?? "") + "）");
  return "带入了上次的" + parts.join("、") + "，确认没错再复制一次";
}

export interface FillRequest {
  item: VaultItem;
  state: FillState;
  /** Replace the state's values (a value just picked). */
  values?: NameMap<string>;
  /** The name whose value was just set; it counts as confirmed. */
  justSet?: string;
}

export function decideFillAndCopy({ item, state, values, justSet }: FillRequest): FillDecision {
  const current: FillState = values ? { ...state, values } : state;
  const text = textForLanguage(item, current.language);
  if (text === "") return { action: "nothing" };
  const missing = fillReadiness(item, current.values, current.language).missingPlaceholders;
  if (missing.length > 0) {
    return { action: "missing", names: missing, message: missingMessage(missing), state: current };
  }
  const inText = new Set(placeholderNames(text));
  const unconfirmed = current.remembered.filter((name) => inText.has(name) && name !== justSet);
  if (unconfirmed.length > 0) {
    return {
      action: "confirm",
      names: unconfirmed,
      message: confirmMessage(unconfirmed, current.values),
      state: { ...current, remembered: [] },
    };
  }
  return { action: "copy", text: fillPlaceholders(text, current.values).text, state: current };
}
