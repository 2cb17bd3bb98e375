// The item-undo offer: shown for 6 s after a move to the trash, dropped early when a new
// message arrives or when one of its items left the trash by another way.
import { useCallback, useEffect, useRef, useState } from "react";
import type { VaultItem } from "../vault/types";
import { UNDO_MS } from "./messages";
import { offerStillHolds, type UndoOffer } from "./undo";

export function useUndoOffer(items: readonly VaultItem[]) {
  const [undoOffer, setUndoOffer] = useState<UndoOffer | null>(null);
  const timerRef = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const serialRef = useRef(0);

  const dropUndoOffer = useCallback(() => {
    clearTimeout(timerRef.current);
    setUndoOffer(null);
  }, []);

  /** Replaces any earlier offer; its timer never drops a newer one. */
  const offerUndo = useCallback((ids: string[]) => {
    clearTimeout(timerRef.current);
    const serial = ++serialRef.current;
    setUndoOffer({ serial, ids });
    timerRef.current = setTimeout(() => {
      setUndoOffer((current) => (current?.serial === serial ? null : current));
    }, UNDO_MS);
  }, []);

  useEffect(() => {
    if (undoOffer && !offerStillHolds(items, undoOffer.ids)) dropUndoOffer();
  }, [items, undoOffer, dropUndoOffer]);

  useEffect(() => () => clearTimeout(timerRef.current), []);

  return { undoOffer, offerUndo, dropUndoOffer };
}
