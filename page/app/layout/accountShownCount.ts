import { shownRows } from "../../accounts/page";
import type { Hub } from "../useHub";

/** Account rows the list shows plus the plain vault items after them. */
export function accountShownCount(hub: Hub): number {
  const area = hub.accountArea;
  const { entries, trashed } = area.entries;
  return (
    shownRows(entries, trashed, area.view, area.category, hub.snippets.query).length +
    hub.snippets.visible.length
  );
}
