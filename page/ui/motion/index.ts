export {
  motionTokens,
  enterTransition,
  quickTransition,
  menuEnterTransition,
  menuExitTransition,
  textEnterFrom,
  textShown,
  textExitTo,
} from "./tokens";
export { PresenceText, type PresenceTextProps } from "./PresenceText";
export { prefersReducedMotion, usePrefersReducedMotion } from "./reducedMotion";
