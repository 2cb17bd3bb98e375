// The motion components of the page carry no animation code of their own: it loads once the
// start screen is up, and until then they show their current state without animating.
import { LazyMotion } from "motion/react";
import type { ReactNode } from "react";
import { afterStartScreen } from "../afterStartScreen";

const loadFeatures = () =>
  new Promise<void>((resolve) => afterStartScreen(resolve))
    .then(() => import("./features"))
    .then((module) => module.default);

export function MotionFeatures({ children }: { children: ReactNode }) {
  return (
    <LazyMotion features={loadFeatures} strict>
      {children}
    </LazyMotion>
  );
}
