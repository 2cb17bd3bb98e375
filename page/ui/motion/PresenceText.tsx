import { motion, useIsPresent, type HTMLMotionProps } from "motion/react";
import { enterTransition, textEnterFrom, textExitTo, textShown } from "./tokens";

export type PresenceTextProps = HTMLMotionProps<"span">;

/**
 * Inline text that changes in place inside an AnimatePresence. The leaving copy
 * is hidden from assistive technology so only the incoming text is announced.
 */
export function PresenceText(props: PresenceTextProps) {
  const isPresent = useIsPresent();
  return (
    <motion.span
      initial={textEnterFrom}
      animate={textShown}
      exit={textExitTo}
      transition={enterTransition}
      {...props}
      style={{ display: "inline-block", ...props.style }}
      aria-hidden={isPresent ? props["aria-hidden"] : true}
    />
  );
}
