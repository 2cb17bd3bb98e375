// Escape for the settings dialog: caught on the window before any other handler and stopped
// there, except where another part owns the key.
import { useEffect, useRef } from "react";
import { BACKUP_BACKDROP_CLASS, OWN_ESCAPE_ATTRIBUTE } from "../ui/components";

export interface SettingsEscapeState {
  /** The close-unsaved confirmation is showing: Escape closes only it. */
  confirmShowing: boolean;
  closeConfirm: () => void;
  /** A folder is being dragged: the drag takes Escape. */
  dragging: boolean;
  requestClose: () => void;
}

export type EscapeAction = "close-confirm" | "ignore" | "close";

export function escapeAction(
  state: Pick<SettingsEscapeState, "confirmShowing" | "dragging">,
  target: EventTarget | null,
  doc: Document,
): EscapeAction {
  if (state.confirmShowing) return "close-confirm";
  if (target instanceof Element && target.closest(`[${OWN_ESCAPE_ATTRIBUTE}]`)) return "ignore";
  if (doc.querySelector("." + BACKUP_BACKDROP_CLASS)) return "ignore";
  if (state.dragging) return "ignore";
  return "close";
}

export function useSettingsEscape(state: SettingsEscapeState): void {
  const latest = useRef(state);
  latest.current = state;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const now = latest.current;
      const action = escapeAction(now, event.target, document);
      if (action === "ignore") return;
      event.preventDefault();
      event.stopPropagation();
      if (action === "close-confirm") now.closeConfirm();
      else now.requestClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);
}
