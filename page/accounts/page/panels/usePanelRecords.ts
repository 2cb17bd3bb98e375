// A panel's own copy of the live records of one type, read once on open and
// refreshed from the result of the panel's own writes.
import { useCallback, useEffect, useState } from "react";
import { openAccountItemStore } from "../../../crypto/accountItemStore";
import { checkRecords, isAccountItem } from "../../records";
import type { AccountItem, AccountRecord } from "../../types";

export type PanelListing<T> =
  { state: "reading" } | { state: "read"; records: T[] } | { state: "failed"; message: string };

export interface PanelRecords<T> {
  listing: PanelListing<T>;
  /** Writes the record; rejects with the store's failure. */
  put(record: T): Promise<void>;
}

/** The live records of the type; a stored record that fails its shape check is left out. */
function liveOfType<T extends AccountRecord>(items: readonly unknown[], type: T["type"]): T[] {
  return checkRecords(items, isAccountItem).records.filter(
    (item): item is T => item.type === type && (item as T).trashedAt === undefined,
  );
}

export function usePanelRecords<T extends AccountRecord>(
  keyText: string,
  type: T["type"],
): PanelRecords<T> {
  const [listing, setListing] = useState<PanelListing<T>>({ state: "reading" });

  useEffect(() => {
    let current = true;
    setListing({ state: "reading" });
    openAccountItemStore(keyText)
      .list()
      .then(
        (items) => current && setListing({ state: "read", records: liveOfType(items, type) }),
        (failure: unknown) =>
          current &&
          setListing({
            state: "failed",
            message: failure instanceof Error ? failure.message : String(failure),
          }),
      );
    return () => {
      current = false;
    };
  }, [keyText, type]);

  const put = useCallback(
    async (record: T) => {
      const items = await openAccountItemStore<AccountItem>(keyText).put(record);
      setListing({ state: "read", records: liveOfType(items, type) });
    },
    [keyText, type],
  );

  return { listing, put };
}
