import { AnimatePresence, motion } from "motion/react";
import type { ReactNode } from "react";
import { motionTokens, usePrefersReducedMotion } from "../motion";

export interface DropHintProps {
  className: string;
  children: ReactNode;
  /** Defaults to shown; pass the drag-over state to let the hint fade out on its own. */
  visible?: boolean;
}

export function DropHint({ className, children, visible = true }: DropHintProps) {
  const reduced = usePrefersReducedMotion();
  return (
    <AnimatePresence>
      {visible && (
        <motion.div
          className={className}
          initial={reduced ? false : { opacity: 0, scale: 0.985 }}
          animate={{ opacity: 0.94, scale: 1 }}
          exit={
            reduced
              ? { opacity: 0, transition: { duration: 0 } }
              : { opacity: 0, transition: { duration: motionTokens.duration.instant } }
          }
          transition={{ duration: motionTokens.duration.fast, ease: motionTokens.ease.enter }}
        >
          {children}
        </motion.div>
      )}
    </AnimatePresence>
  );
}
