// Code-point helpers for fields cut while typing, and the editor's folder rule.
import { normalizeFolderName } from "../../../vault/folders";

/** The first `max` code points of the text, untrimmed (the user is still typing). */
export function cutCodePoints(text: string, max: number): string {
  const points = [...text];
  return points.length <= max ? text : points.slice(0, max).join("");
}

export function codePointLength(text: string): number {
  return [...text].length;
}

/** The folder a typed or stored folder name resolves to. */
export const resolveFolderName: (name: string) => string = normalizeFolderName;
