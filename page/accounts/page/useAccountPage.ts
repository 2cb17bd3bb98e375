// The account area's state for the App: the lock (useAccountArea), the category, fold, add
// requests and reload counter, and the entries the list and the sidebar show.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useAccountEntries, type AccountEntriesState } from "../useAccountEntries";
import type { AccountTab } from "../types";
import type { AccountCategory, AccountView } from "./listView";
import { accountCounts, accountViewOf, nextAddRequest, type AccountCounts } from "./pageState";
import type { AddRequest } from "./pageState";
import { useAccountArea, type AccountArea } from "./useAccountArea";

export interface AccountPageState extends AccountArea {
  /** The hub's view as the account page reads it. */
  view: AccountView;
  category: AccountCategory;
  setCategory: (category: AccountCategory) => void;
  folded: boolean;
  setFolded: (folded: boolean) => void;
  addRequest: AddRequest | null;
  requestAdd: (tab: AccountTab) => void;
  reloadCounter: number;
  /** After the App changed the stores itself. */
  reload: () => void;
  entries: AccountEntriesState;
  counts: AccountCounts;
}

export function useAccountPage(
  accountView: boolean,
  deviceKey: () => string,
  hubView: string,
): AccountPageState {
  const area = useAccountArea(accountView, deviceKey);
  const view = accountViewOf(hubView);
  const [category, setCategory] = useState<AccountCategory>("all");
  const [folded, setFolded] = useState(false);
  const [addRequest, setAddRequest] = useState<AddRequest | null>(null);
  const [reloadCounter, setReloadCounter] = useState(0);
  const { setSelecting } = area;

  // The selection belongs to what the list shows.
  useEffect(() => {
    setSelecting(false);
  }, [view, category, setSelecting]);

  const requestAdd = useCallback(
    (tab: AccountTab) => setAddRequest((previous) => nextAddRequest(previous, tab)),
    [],
  );
  const reload = useCallback(() => setReloadCounter((counter) => counter + 1), []);

  // Nothing of the stores is read while the lock screen shows.
  const entries = useAccountEntries(area.keyText, accountView, reloadCounter);
  const counts = useMemo(
    () => accountCounts(entries.entries, entries.trashed),
    [entries.entries, entries.trashed],
  );

  return {
    ...area,
    view,
    category,
    setCategory,
    folded,
    setFolded,
    addRequest,
    requestAdd,
    reloadCounter,
    reload,
    entries,
    counts,
  };
}
