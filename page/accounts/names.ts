import { cutCodePoints } from "../vault/text";

/** Trimmed, white space collapsed, at most 40 code points. */
export function clipName(text: string): string {
  return cutCodePoints(text.replace(/\s+/g, " ").trim(), 40);
}

/** The last four UTF-16 code units, or the whole text when it is that short. */
export function lastFour(text: string): string {
  return text.length <= 4 ? text : text.slice(-4);
}
