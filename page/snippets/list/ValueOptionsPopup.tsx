// Built-in options of the active placeholder, floating above its chip.
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";

export interface ValueOptionsPopupProps {
  name: string;
  options: readonly string[];
  value: string;
  /** The chip (or its input) the popup floats above. */
  anchor: HTMLElement;
  onPick: (value: string) => void;
}

function anchorPoint(anchor: HTMLElement): { left: number; top: number } {
  const box = (anchor.closest(".var-chip") ?? anchor).getBoundingClientRect();
  return { left: box.left + box.width / 2, top: box.top };
}

export function ValueOptionsPopup({
  name,
  options,
  value,
  anchor,
  onPick,
}: ValueOptionsPopupProps) {
  const [point, setPoint] = useState(() => anchorPoint(anchor));
  useEffect(() => {
    const place = () => setPoint(anchorPoint(anchor));
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [anchor]);
  return createPortal(
    <div
      className="var-popup"
      role="listbox"
      aria-label={name + " 常用"}
      style={{ left: point.left, top: point.top }}
    >
      {options.map((option) => (
        <div
          key={option}
          role="option"
          aria-selected={option === value}
          // The placeholder input keeps the focus.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onPick(option)}
        >
          {option}
        </div>
      ))}
    </div>,
    document.body,
  );
}
