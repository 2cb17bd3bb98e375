// Shows a hidden value while its button is held by the pointer or by Space or
// Enter, and never longer than a few seconds after the press.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { REVEAL_MAX_MS } from "./panelTimes";

export interface HoldReveal {
  revealed: boolean;
  hide(): void;
  /** Spread on the button that is held. */
  handlers: {
    onPointerDown(): void;
    onPointerUp(): void;
    onPointerLeave(): void;
    onPointerCancel(): void;
    onKeyDown(event: KeyboardEvent): void;
    onKeyUp(event: KeyboardEvent): void;
    onBlur(): void;
    onContextMenu(event: { preventDefault(): void }): void;
  };
}

const isHoldKey = (event: KeyboardEvent) => event.key === " " || event.key === "Enter";

export function useHoldReveal(): HoldReveal {
  const [revealed, setRevealed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const hide = useCallback(() => {
    clearTimeout(timer.current);
    setRevealed(false);
  }, []);

  const show = useCallback(() => {
    clearTimeout(timer.current);
    setRevealed(true);
    timer.current = setTimeout(() => setRevealed(false), REVEAL_MAX_MS);
  }, []);

  useEffect(() => () => clearTimeout(timer.current), []);

  return {
    revealed,
    hide,
    handlers: {
      onPointerDown: show,
      onPointerUp: hide,
      onPointerLeave: hide,
      onPointerCancel: hide,
      onKeyDown: (event) => {
        if (!isHoldKey(event)) return;
        event.preventDefault();
        // A held key repeats; the time limit counts from the first press.
        if (!event.repeat) show();
      },
      onKeyUp: (event) => {
        if (!isHoldKey(event)) return;
        event.preventDefault();
        hide();
      },
      onBlur: hide,
      // A long touch would otherwise open the context menu over the value.
      onContextMenu: (event) => event.preventDefault(),
    },
  };
}
