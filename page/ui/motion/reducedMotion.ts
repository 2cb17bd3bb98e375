import { useState } from "react";

const QUERY = "(prefers-reduced-motion: reduce)";

/** Reads the system preference now; for code that decides at the moment it scrolls. */
export function prefersReducedMotion(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(QUERY).matches
    : false;
}

/** The preference as it was when the component mounted; later changes are not followed. */
export function usePrefersReducedMotion(): boolean {
  const [reduced] = useState(prefersReducedMotion);
  return reduced;
}
