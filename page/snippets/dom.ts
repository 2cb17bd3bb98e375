// Finding the hub's rows and inputs in the document. Ids and names are user text, so they are
// compared through the dataset, never written into a selector.

function byData(
  root: ParentNode,
  selector: string,
  key: string,
  value: string,
): HTMLElement | undefined {
  return Array.from(root.querySelectorAll<HTMLElement>(selector)).find(
    (element) => element.dataset[key] === value,
  );
}

export function rowElement(id: string): HTMLElement | undefined {
  return byData(document, '[data-sort-scope="card"]', "sortId", id);
}

export function rowAtIndex(index: number): HTMLElement | undefined {
  return byData(document, "[data-row-index]", "rowIndex", String(index));
}

/** Focuses the row's first placeholder input with a blank value, skipping the named one. */
export function focusFirstEmptyPlaceholder(id: string, except?: string): boolean {
  const row = rowElement(id);
  if (!row) return false;
  const input = Array.from(row.querySelectorAll<HTMLInputElement>("input[data-var]")).find(
    (entry) => entry.value.trim() === "" && entry.dataset.var !== except,
  );
  input?.focus();
  return input !== undefined;
}

export function scrollRowIntoView(index: number): void {
  rowAtIndex(index)?.scrollIntoView({ block: "nearest" });
}
