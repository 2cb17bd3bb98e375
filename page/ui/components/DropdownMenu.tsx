// A menu container that fades and scales in from its transform origin.
import { motion } from "motion/react";
import { forwardRef, type CSSProperties, type ReactNode } from "react";
import { menuEnterTransition, usePrefersReducedMotion } from "../motion";

export interface DropdownMenuProps {
  label: string;
  className?: string;
  /** CSS transform origin; top right by default. */
  origin?: string;
  style?: CSSProperties;
  children: ReactNode;
}

export const DropdownMenu = forwardRef<HTMLDivElement, DropdownMenuProps>(function DropdownMenu(
  { label, className, origin = "top right", style, children },
  ref,
) {
  const reduced = usePrefersReducedMotion();
  return (
    <motion.div
      ref={ref}
      role="menu"
      aria-label={label}
      className={className ? `dropdown ${className}` : "dropdown"}
      style={{ ...style, transformOrigin: origin }}
      initial={reduced ? false : { opacity: 0, scale: 0.96 }}
      animate={{ opacity: 1, scale: 1 }}
      transition={menuEnterTransition}
    >
      {children}
    </motion.div>
  );
});
