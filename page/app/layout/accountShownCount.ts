import { shownRows } from "../../accounts/page";
import type { AccountPageState } from "../../accounts/page/useAccountPage";
import type { Snippets } from "../../snippets";

/** Account rows the list shows plus the plain vault items after them. */
export function accountShownCount(
  area: AccountPageState,
  snippets: Pick<Snippets, "query" | "visible">,
): number {
  const { entries, trashed } = area.entries;
  return (
    shownRows(entries, trashed, area.view, area.category, snippets.query).length +
    snippets.visible.length
  );
}
