// Keyboard rules shared by the modal dialogs: Escape closes, Tab cycles inside.

/**
 * Where Tab should move focus among `count` focusable elements, or -1 when the
 * browser's own move is right. `current` is -1 when focus is outside the dialog.
 */
export function nextCycleIndex(current: number, count: number, shift: boolean): number {
  if (count <= 0) return -1;
  const last = count - 1;
  if (current < 0) return shift ? last : 0;
  if (shift && current === 0) return last;
  if (!shift && current === last) return 0;
  return -1;
}

const FOCUSABLE = "input, button, select, textarea";

/** The dialog's enabled inputs, buttons, selects and text areas in document order. */
export function dialogFocusables(dialog: HTMLElement, selector = FOCUSABLE): HTMLElement[] {
  return Array.from(dialog.querySelectorAll<HTMLElement>(selector)).filter(
    (element) => !(element as HTMLButtonElement).disabled,
  );
}

/** Moves focus for a Tab press inside `dialog`; returns whether it took the key. */
export function cycleFocus(
  event: KeyboardEvent,
  dialog: HTMLElement | null,
  selector?: string,
): boolean {
  if (event.key !== "Tab" || dialog === null) return false;
  const elements = dialogFocusables(dialog, selector);
  const at = elements.indexOf(document.activeElement as HTMLElement);
  const next = nextCycleIndex(at, elements.length, event.shiftKey);
  if (next < 0) return false;
  event.preventDefault();
  elements[next]?.focus();
  return true;
}
