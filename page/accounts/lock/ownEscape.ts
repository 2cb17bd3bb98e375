// Escape inside a form of the password rows stays there: the form carries the kit's
// `ownEscapeProps`, so a host dialog leaves the key alone, and the key never bubbles past it.
import type { KeyboardEvent } from "react";

export function keepEscape(event: KeyboardEvent): void {
  if (event.key === "Escape") event.stopPropagation();
}
