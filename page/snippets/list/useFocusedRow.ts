// The row holding the keyboard focus, so that the list keeps it in the document while it is
// scrolled away (removing it would drop the focus to the page).
import { useState, type FocusEvent } from "react";
import { popupAnchorOf } from "../../ui/components/AnchoredPopup";

/** Where the focused element stands in the list: a row's menu is drawn over the page. */
const placeOf = (target: EventTarget | null) => popupAnchorOf(target) ?? target;

function rowIndexOf(list: HTMLElement, target: EventTarget | null): number | undefined {
  let node = target instanceof HTMLElement ? target : null;
  while (node && node.parentElement !== list) node = node.parentElement;
  const text = node?.dataset.rowIndex ?? node?.dataset.windowIndex;
  return text === undefined ? undefined : Number(text);
}

export interface FocusedRow {
  focusedId: string | null;
  onFocus: (event: FocusEvent<HTMLElement>) => void;
  onBlur: (event: FocusEvent<HTMLElement>) => void;
}

export function useFocusedRow(items: readonly { id: string }[]): FocusedRow {
  const [focusedId, setFocusedId] = useState<string | null>(null);
  return {
    focusedId,
    onFocus: (event) => {
      const index = rowIndexOf(event.currentTarget, placeOf(event.target));
      setFocusedId(index === undefined ? null : (items[index]?.id ?? null));
    },
    onBlur: (event) => {
      if (!event.currentTarget.contains(placeOf(event.relatedTarget) as Node | null)) {
        setFocusedId(null);
      }
    },
  };
}
