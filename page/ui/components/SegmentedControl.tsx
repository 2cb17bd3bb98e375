import { useId, type ReactNode } from "react";
import { motion, type Transition } from "motion/react";
import { usePrefersReducedMotion } from "../motion";

export interface SegmentOption<T extends string> {
  value: T;
  label: ReactNode;
  ariaLabel?: string;
  title?: string;
}

export interface SegmentedControlProps<T extends string> {
  options: readonly SegmentOption<T>[];
  value: T;
  onSelect: (value: T) => void;
  className?: string;
  label?: string;
  mode?: "pressed" | "radio";
  role?: string;
}

const pillSpring: Transition = { type: "spring", visualDuration: 0.22, bounce: 0 };
const pillJump: Transition = { duration: 0 };

export function SegmentedControl<T extends string>({
  options,
  value,
  onSelect,
  className,
  label,
  mode = "pressed",
  role,
}: SegmentedControlProps<T>) {
  // Each control needs its own layout id, or two controls on one screen would trade highlights.
  const pillId = `arc-seg-pill-${useId()}`;
  const reduced = usePrefersReducedMotion();
  const radio = mode === "radio";
  return (
    <div
      className={className ? `arc-seg ${className}` : "arc-seg"}
      role={role ?? (radio ? "radiogroup" : "group")}
      aria-label={label}
    >
      {options.map((option) => {
        const selected = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            className={selected ? "active" : undefined}
            role={radio ? "radio" : undefined}
            aria-checked={radio ? selected : undefined}
            aria-pressed={radio ? undefined : selected}
            aria-label={option.ariaLabel}
            title={option.title}
            onClick={() => onSelect(option.value)}
          >
            {selected && (
              <motion.span
                className="arc-seg-pill"
                layoutId={pillId}
                transition={reduced ? pillJump : pillSpring}
                aria-hidden="true"
              />
            )}
            <span className="arc-seg-label">{option.label}</span>
          </button>
        );
      })}
    </div>
  );
}
