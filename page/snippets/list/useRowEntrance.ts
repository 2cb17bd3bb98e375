// Rows play their entrance when they join the list, not when scrolling merely brings them into
// the document: a row whose item was already in the list at the previous render is born entered.
import { useLayoutEffect, useMemo, useRef } from "react";

export function useRowEntrance(items: readonly { id: string }[]): (id: string) => boolean {
  const listed = useMemo(() => new Set(items.map((item) => item.id)), [items]);
  const previous = useRef<ReadonlySet<string> | null>(null);
  // Decided once per mount of a row, so that an entrance under way is never cut short.
  const decided = useRef(new Map<string, boolean>());
  const asked = new Set<string>();

  useLayoutEffect(() => {
    previous.current = listed;
    for (const id of decided.current.keys()) {
      if (!asked.has(id)) decided.current.delete(id);
    }
  });

  return (id: string) => {
    asked.add(id);
    let entered = decided.current.get(id);
    if (entered === undefined) {
      entered = previous.current?.has(id) ?? false;
      decided.current.set(id, entered);
    }
    return entered;
  };
}
