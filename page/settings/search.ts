// The settings search over the rendered cards: marks the rows that miss and returns the cards
// that match. Cards carry data-settings-card (their id) and data-settings-heading on the heading.
import { ROW_ATTRIBUTE } from "./SettingsRow";

export const SEARCH_MISS_ATTRIBUTE = "data-search-miss";

const textOf = (element: Element | null): string => (element?.textContent ?? "").toLowerCase();

/** The normalised search text: trimmed and lower-cased. */
export function searchKey(text: string): string {
  return text.trim().toLowerCase();
}

export function markSearch(panel: HTMLElement, text: string): Set<string> {
  const key = searchKey(text);
  const matches = new Set<string>();
  for (const card of panel.querySelectorAll<HTMLElement>("[data-settings-card]")) {
    const rows = [...card.querySelectorAll<HTMLElement>(`[${ROW_ATTRIBUTE}]`)];
    const whole = key !== "" && textOf(card.querySelector("[data-settings-heading]")).includes(key);
    let matched = whole;
    for (const row of rows) {
      const shown = key === "" || whole || textOf(row).includes(key);
      row.toggleAttribute(SEARCH_MISS_ATTRIBUTE, !shown);
      if (shown && key !== "") matched = true;
    }
    if (rows.length === 0 && key !== "" && textOf(card).includes(key)) matched = true;
    if (matched) matches.add(card.dataset.settingsCard ?? "");
  }
  return matches;
}
