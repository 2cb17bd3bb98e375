// A grip button: pressing and moving drags its owner; a plain click or a key
// opens a small menu that moves the owner one step up or down.
import {
  useEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";

/** A click after the pointer travelled further than this ended a drag. */
export const CLICK_TRAVEL_PX = 5;

export interface DragHandleProps {
  /** Accessible label of the grip and of its menu. */
  label: string;
  title?: string;
  disabled?: boolean;
  canMoveUp: boolean;
  canMoveDown: boolean;
  /** -1 for "上移", +1 for "下移". */
  onMove: (step: -1 | 1) => void;
  /** The owner's drag start. */
  onDragStart?: (event: PointerEvent<HTMLButtonElement>) => void;
  /**
   * The menu opened (true) or closed (false). The menu lives with the grip: an owner that may
   * take the grip out of the document (a list that keeps only the rows near its viewport) keeps
   * it there while this says open.
   */
  onMenuChange?: (open: boolean) => void;
  /** Keep the focus where it is when the grip is pressed. */
  keepFocus?: boolean;
  className?: string;
  children?: ReactNode;
}

interface MenuPlace {
  top: number;
  left: number;
}

function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(value, Math.max(low, high)));
}

/** The menu's place for a handle box: below it, kept inside the window. */
export function reorderMenuPlace(box: DOMRect, width: number, height: number): MenuPlace {
  return {
    top: clamp(box.bottom + 4, 8, height - 100),
    left: clamp(box.left, 8, width - 176),
  };
}

export function DragHandle({
  label,
  title,
  disabled = false,
  canMoveUp,
  canMoveDown,
  onMove,
  onDragStart,
  onMenuChange,
  keepFocus = false,
  className = "drag-handle",
  children,
}: DragHandleProps) {
  const press = useRef<{ x: number; y: number; travel: number } | null>(null);
  const [menu, setMenu] = useState<MenuPlace | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuChangeRef = useRef(onMenuChange);
  menuChangeRef.current = onMenuChange;
  const openRef = useRef(false);
  // Reported in the same update as the menu's own state, so the owner keeps the grip from the
  // first frame the menu shows.
  const showMenu = (place: MenuPlace | null) => {
    setMenu(place);
    if (openRef.current === (place !== null)) return;
    openRef.current = place !== null;
    menuChangeRef.current?.(place !== null);
  };
  // A grip removed with its menu open (its owner gone) leaves no menu counted as open.
  useEffect(
    () => () => {
      if (openRef.current) menuChangeRef.current?.(false);
    },
    [],
  );

  const pointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    press.current = { x: event.clientX, y: event.clientY, travel: 0 };
    onDragStart?.(event);
  };
  const pointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const start = press.current;
    if (!start) return;
    const travel = Math.hypot(event.clientX - start.x, event.clientY - start.y);
    start.travel = Math.max(start.travel, travel);
  };
  const click = (event: MouseEvent<HTMLButtonElement>) => {
    const start = press.current;
    press.current = null;
    // detail 0: a keyboard click, which always opens the menu.
    if (start && event.detail !== 0) {
      const travel = Math.hypot(event.clientX - start.x, event.clientY - start.y);
      if (Math.max(start.travel, travel) > CLICK_TRAVEL_PX) return;
    }
    const box = event.currentTarget.getBoundingClientRect();
    showMenu(reorderMenuPlace(box, window.innerWidth, window.innerHeight));
  };

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className={className}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={menu !== null}
        title={title}
        disabled={disabled}
        onPointerDown={pointerDown}
        onPointerMove={pointerMove}
        onMouseDown={keepFocus ? (event) => event.preventDefault() : undefined}
        onClick={click}
      >
        {children}
      </button>
      {menu &&
        createPortal(
          <ReorderMenu
            label={label}
            place={menu}
            canMoveUp={canMoveUp}
            canMoveDown={canMoveDown}
            onMove={(step) => {
              showMenu(null);
              onMove(step);
              // Keyboard users keep their place on the grip, which moved with its row.
              if (!keepFocus) buttonRef.current?.focus();
            }}
            onClose={() => {
              showMenu(null);
              if (!keepFocus) buttonRef.current?.focus();
            }}
          />,
          document.body,
        )}
    </>
  );
}

interface ReorderMenuProps {
  label: string;
  place: MenuPlace;
  canMoveUp: boolean;
  canMoveDown: boolean;
  onMove: (step: -1 | 1) => void;
  onClose: () => void;
}

function ReorderMenu({ label, place, canMoveUp, canMoveDown, onMove, onClose }: ReorderMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    const first = menuRef.current?.querySelector<HTMLButtonElement>("button:not(:disabled)");
    first?.focus();
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      closeRef.current();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);
  const keyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const buttons = [...(menuRef.current?.querySelectorAll("button:not(:disabled)") ?? [])];
    if (buttons.length === 0) return;
    const at = buttons.indexOf(document.activeElement as Element);
    const next = (at + (event.key === "ArrowDown" ? 1 : -1) + buttons.length) % buttons.length;
    (buttons[next] as HTMLButtonElement).focus();
  };
  return (
    <>
      <div className="menu-scrim" onPointerDown={onClose} />
      <div
        ref={menuRef}
        className="reorder-menu"
        role="menu"
        aria-label={label}
        style={{ top: place.top, left: place.left }}
        onKeyDown={keyDown}
      >
        <button type="button" role="menuitem" disabled={!canMoveUp} onClick={() => onMove(-1)}>
          上移
        </button>
        <button type="button" role="menuitem" disabled={!canMoveDown} onClick={() => onMove(1)}>
          下移
        </button>
      </div>
    </>
  );
}
