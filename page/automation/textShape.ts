// What a caller may learn about a text without seeing it.
import type { TextShape } from "./types";

const appSecretPattern = /^[A-Za-z0-9_-]{32}$/;
const printableAscii = /^[\x20-\x7e]+$/;

export function shapeOf(text: string): TextShape {
  return {
    chars: Array.from(text).length,
    bytes: new TextEncoder().encode(text).length,
    ascii: printableAscii.test(text),
    appSecretFormat: appSecretPattern.test(text),
  };
}
