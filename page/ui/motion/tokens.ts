import type { TargetAndTransition, Transition } from "motion/react";

type Bezier = [number, number, number, number];

export const motionTokens = {
  duration: {
    instant: 0.12,
    fast: 0.16,
    exit: 0.18,
    standard: 0.24,
  },
  ease: {
    enter: [0.16, 1, 0.3, 1] as Bezier,
    standard: [0.22, 1, 0.36, 1] as Bezier,
  },
  spring: {
    snappy: { type: "spring", visualDuration: 0.26, bounce: 0.12 },
    smooth: { type: "spring", visualDuration: 0.4, bounce: 0 },
    morph: { type: "spring", visualDuration: 0.42, bounce: 0.16 },
  },
  blur: {
    subtle: 2,
    soft: 4,
  },
} as const satisfies {
  duration: Record<string, number>;
  ease: Record<string, Bezier>;
  spring: Record<string, Transition>;
  blur: Record<string, number>;
};

export const enterTransition: Transition = {
  duration: motionTokens.duration.standard,
  ease: motionTokens.ease.enter,
};

export const quickTransition: Transition = {
  duration: motionTokens.duration.fast,
  ease: motionTokens.ease.standard,
};

/** Menus close a little faster than anything opens. */
export const menuExitTransition: Transition = {
  duration: motionTokens.duration.instant - 0.02,
  ease: motionTokens.ease.standard,
};

export const menuEnterTransition: Transition = {
  duration: motionTokens.duration.fast,
  ease: motionTokens.ease.enter,
};

export const textEnterFrom: TargetAndTransition = {
  opacity: 0,
  y: "0.3em",
  filter: `blur(${motionTokens.blur.soft}px)`,
};

export const textShown: TargetAndTransition = {
  opacity: 1,
  y: 0,
  filter: "blur(0px)",
};

export const textExitTo: TargetAndTransition = {
  opacity: 0,
  y: "-0.3em",
  filter: `blur(${motionTokens.blur.subtle}px)`,
  transition: quickTransition,
};
