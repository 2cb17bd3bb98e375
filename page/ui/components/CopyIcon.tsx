import { AnimatePresence, motion, type TargetAndTransition, type Transition } from "motion/react";
import { motionTokens, usePrefersReducedMotion } from "../motion";

export interface CopyIconProps {
  copied: boolean;
  size?: number;
}

const hidden = { opacity: 0, scale: 0.6, filter: `blur(${motionTokens.blur.soft}px)` };
const shown = { opacity: 1, scale: 1, filter: "blur(0px)" };
const fadeOnly: Transition = { duration: motionTokens.duration.instant };

const enter: Transition = {
  scale: { type: "spring", visualDuration: 0.5, bounce: 0.06 },
  opacity: { duration: 0.36, ease: motionTokens.ease.enter, delay: 0.03 },
  filter: { duration: 0.36, ease: motionTokens.ease.enter, delay: 0.03 },
};
const leave: TargetAndTransition = {
  ...hidden,
  transition: { duration: 0.24, ease: motionTokens.ease.standard },
};

const stroke = {
  fill: "none",
  stroke: "currentColor",
  strokeWidth: 1.75,
  strokeLinecap: "round",
  strokeLinejoin: "round",
} as const;

export function CopyIcon({ copied, size = 16 }: CopyIconProps) {
  const reduced = usePrefersReducedMotion();
  return (
    <span className="arc-copy-icon" style={{ width: size, height: size }} aria-hidden="true">
      <AnimatePresence initial={false}>
        <motion.svg
          key={copied ? "check" : "copy"}
          data-glyph={copied ? "check" : "copy"}
          viewBox="0 0 24 24"
          width={size}
          height={size}
          initial={reduced ? { opacity: 0 } : hidden}
          animate={reduced ? { opacity: 1 } : shown}
          exit={reduced ? { opacity: 0, transition: fadeOnly } : leave}
          transition={reduced ? fadeOnly : enter}
          {...stroke}
        >
          {copied ? (
            <motion.path
              d="M4 12l5 5L20 6"
              initial={reduced ? false : { pathLength: 0 }}
              animate={{ pathLength: 1 }}
              transition={{ duration: 0.5, ease: motionTokens.ease.standard, delay: 0.05 }}
            />
          ) : (
            <>
              <rect x="9" y="9" width="11" height="11" rx="2" />
              <path d="M5 15V6a2 2 0 0 1 2-2h9" />
            </>
          )}
        </motion.svg>
      </AnimatePresence>
    </span>
  );
}
