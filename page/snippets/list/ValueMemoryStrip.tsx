// Remembered and pinned values of the expanded snippet's placeholders.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { DragHandle } from "../../ui/components/DragHandle";
import { useValueChipDrag } from "../../ui/components/useValueChipDrag";
import { narrowBlockNames, placeholderNames } from "../../vault/placeholders";
import { entryOf, type NameMap } from "../../vault/nameMap";
import {
  isPinnedValue,
  valueOptions,
  type PinnedValues,
  type ValueMemory,
} from "../placeholders/valueMemory";

export const VALUE_HELP_TEXT = "最多记 3 个值，右键固定，固定的不会被新值顶掉";
export const VALUE_HELP_MS = 4200;

export interface ValueMemoryStripProps {
  /** The snippet's English text. */
  text: string;
  values: NameMap<string>;
  memory: ValueMemory;
  pins: PinnedValues;
  collapsed: boolean;
  onCollapsedChange: (collapsed: boolean) => void;
  /** Sets a value as picked (the hub's setFillValue). */
  onPick: (name: string, value: string) => void;
  onTogglePin: (name: string, value: string) => void;
  onForget: (name: string, value: string) => void;
  onReorder: (name: string, moved: string, target: string) => void;
}

/** Names of the text whose strip group has something to show. */
export function stripGroups(text: string, memory: ValueMemory, pins: PinnedValues) {
  return narrowBlockNames(text)
    .map((name) => ({ name, options: valueOptions(memory, pins, name) }))
    .filter((group) => group.options.length > 0);
}

const keepFocus = (event: { preventDefault: () => void }) => event.preventDefault();

interface MenuTarget {
  name: string;
  value: string;
  x: number;
  y: number;
}

export function ValueMemoryStrip({
  text,
  values,
  memory,
  pins,
  collapsed,
  onCollapsedChange,
  onPick,
  onTogglePin,
  onForget,
  onReorder,
}: ValueMemoryStripProps) {
  const { stripRef, startOptionDrag } = useValueChipDrag({ onReorder });
  const [menu, setMenu] = useState<MenuTarget | null>(null);
  const [help, setHelp] = useState(false);
  const helpTimer = useRef(0);
  useEffect(() => () => window.clearTimeout(helpTimer.current), []);

  const groups = stripGroups(text, memory, pins);
  if (groups.length === 0) return null;
  if (collapsed) {
    return (
      <div className="var-memory" role="group" aria-label="常用值">
        <button
          type="button"
          aria-label="展开常用值"
          title="展开常用值"
          onMouseDown={keepFocus}
          onClick={() => onCollapsedChange(false)}
        >
          常用值
        </button>
      </div>
    );
  }
  const showNames = placeholderNames(text).length > 1;
  return (
    <div ref={stripRef} className="var-memory" role="group" aria-label="常用值">
      {groups.map(({ name, options }) => (
        <div
          key={name}
          className="var-memory-group"
          role="group"
          aria-label={name + " 最近用过的"}
          data-chip-group={name}
        >
          {showNames && <span className="var-memory-name">{name}</span>}
          {options.map((value, index) => {
            const pinned = isPinnedValue(pins, name, value);
            const sameState = (other: string | undefined) =>
              other !== undefined && isPinnedValue(pins, name, other) === pinned;
            const before = options[index - 1];
            const after = options[index + 1];
            return (
              <span
                key={value}
                className="var-memory-option"
                data-option-value={value}
                data-selected={entryOf(values, name) === value ? "" : undefined}
                data-pinned={pinned ? "" : undefined}
              >
                <DragHandle
                  label={"拖动排序 " + value}
                  title="按住拖动，点一下可上移或下移"
                  canMoveUp={sameState(before)}
                  canMoveDown={sameState(after)}
                  keepFocus
                  onDragStart={(event) => startOptionDrag(event, name, value)}
                  onMove={(step) => {
                    const neighbour = step < 0 ? before : after;
                    if (neighbour !== undefined) onReorder(name, value, neighbour);
                  }}
                >
                  <span className="grip-pill" />
                </DragHandle>
                <button
                  type="button"
                  title={value + "（右键：固定 / 解锁 / 删除）"}
                  onMouseDown={keepFocus}
                  onClick={() => onPick(name, value)}
                  onContextMenu={(event) => {
                    event.preventDefault();
                    setMenu({ name, value, x: event.clientX, y: event.clientY });
                  }}
                >
                  {value}
                </button>
              </span>
            );
          })}
        </div>
      ))}
      <button
        type="button"
        aria-label="收起常用值"
        title="收起常用值"
        onMouseDown={keepFocus}
        onClick={() => onCollapsedChange(true)}
      >
        收起
      </button>
      <button
        type="button"
        aria-label="常用值说明"
        onMouseDown={keepFocus}
        onClick={() => {
          window.clearTimeout(helpTimer.current);
          setHelp(true);
          helpTimer.current = window.setTimeout(() => setHelp(false), VALUE_HELP_MS);
        }}
      >
        ?
      </button>
      {help && (
        <span className="var-help" role="status">
          {VALUE_HELP_TEXT}
        </span>
      )}
      {menu && (
        <ValueContextMenu
          x={menu.x}
          y={menu.y}
          pinned={isPinnedValue(pins, menu.name, menu.value)}
          onTogglePin={() => onTogglePin(menu.name, menu.value)}
          onForget={() => onForget(menu.name, menu.value)}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}

export interface ValueContextMenuProps {
  x: number;
  y: number;
  pinned: boolean;
  onTogglePin: () => void;
  onForget: () => void;
  onClose: () => void;
}

export function valueMenuPlace(x: number, y: number, width: number, height: number) {
  return { left: Math.min(x, width - 120), top: Math.min(y, height - 130) };
}

export function ValueContextMenu({
  x,
  y,
  pinned,
  onTogglePin,
  onForget,
  onClose,
}: ValueContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    const close = () => closeRef.current();
    const onPress = (event: PointerEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      close();
    };
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("scroll", close, true);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("scroll", close, true);
    };
  }, []);
  const place = valueMenuPlace(x, y, window.innerWidth, window.innerHeight);
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  return createPortal(
    <div
      ref={menuRef}
      className="var-menu"
      role="menu"
      aria-label="常用值"
      style={place}
      onContextMenu={(event) => event.preventDefault()}
    >
      <button
        type="button"
        role="menuitem"
        disabled={pinned}
        onMouseDown={keepFocus}
        onClick={choose(onTogglePin)}
      >
        固定
      </button>
      <button
        type="button"
        role="menuitem"
        disabled={!pinned}
        onMouseDown={keepFocus}
        onClick={choose(onTogglePin)}
      >
        解锁
      </button>
      <button
        type="button"
        role="menuitem"
        className="danger"
        onMouseDown={keepFocus}
        onClick={choose(onForget)}
      >
        删除
      </button>
    </div>,
    document.body,
  );
}
