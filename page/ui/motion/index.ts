export { motionTokens, menuEnterTransition } from "./tokens";
export { PresenceText } from "./PresenceText";
export { prefersReducedMotion, usePrefersReducedMotion } from "./reducedMotion";
