// One window key listener while a modal dialog is mounted.
import { useEffect, type RefObject } from "react";
import { cycleFocus } from "./dialogKeys";

export function useDialogKeys(
  dialog: RefObject<HTMLElement | null>,
  close: () => void,
  busy: boolean,
): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        if (busy) return;
        event.preventDefault();
        close();
        return;
      }
      cycleFocus(event, dialog.current);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [dialog, close, busy]);
}
