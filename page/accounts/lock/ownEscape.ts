// Escape inside a form of the password rows stays there: a host dialog that
// looks for the mark leaves the key alone, and the key never bubbles past the part.
import type { KeyboardEvent } from "react";

export const OWN_ESCAPE = { "data-own-escape": "" } as const;

export function keepEscape(event: KeyboardEvent): void {
  if (event.key === "Escape") event.stopPropagation();
}
