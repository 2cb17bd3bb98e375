// Scrolls the list just enough to show the whole of the expanded row, following it while its
// detail opens (and while a row collapsing beside it moves it).
import { useKeepInView, type KeepInViewTiming, type Opened } from "../../ui/useKeepInView";
import { rowElement } from "../dom";

const TIMING: KeepInViewTiming = {
  firstDelayMs: 0,
  // Longer than the opening and the collapse beside it, also on a machine that drops frames.
  settleMs: 1000,
  resizeDelayMs: 0,
  marginPx: 0,
  ignoredShiftPx: 0,
};

function openedRow(id: string): Opened | null {
  const row = rowElement(id);
  const list = row?.parentElement;
  if (!row || !list) return null;
  return {
    element: row,
    watch: Array.from(list.children),
    spans: () => {
      const box = row.getBoundingClientRect();
      return [{ top: box.top, bottom: box.bottom }];
    },
  };
}

/** `id`: the expanded row's, or empty. */
export function useExpandedRowInView(id: string): void {
  useKeepInView(id, openedRow, TIMING);
}
