// Turning a selected part of a snippet's text into a placeholder block and back.
import { narrowBlockSpans } from "../../../vault/placeholders";
import { HIGHLIGHT_MAX_LENGTH, HIGHLIGHT_MESSAGES } from "./limits";
import { codePointLength } from "../../../vault/text";

export interface BlockRange {
  /** Index of "[". */
  open: number;
  /** Index after "]". */
  close: number;
}

export type HighlightResult =
  | { ok: true; text: string; selectionStart: number; selectionEnd: number }
  | { ok: false; message: string };

function orderedRange(text: string, start: number, end: number): [number, number] {
  const clamp = (at: number) => Math.min(Math.max(0, Math.trunc(at) || 0), text.length);
  const a = clamp(start);
  const b = clamp(end);
  return a <= b ? [a, b] : [b, a];
}

/** The first narrow-form block that holds the whole selection; its brackets count as inside. */
export function findHighlightBlock(text: string, start: number, end: number): BlockRange | null {
  const [from, to] = orderedRange(text, start, end);
  const block = narrowBlockSpans(text).find((b) => b.open <= from && to <= b.close);
  return block ? { open: block.open, close: block.close } : null;
}

/** Whether the range sits after an unclosed "[" and before a "]" with no "[" between. */
function insideOpenBracket(text: string, from: number, to: number): boolean {
  const before = Math.max(text.lastIndexOf("[", from - 1), text.lastIndexOf("]", from - 1));
  if (before < 0 || text[before] !== "[") return false;
  const closeAt = text.indexOf("]", to);
  if (closeAt < 0) return false;
  const openAt = text.indexOf("[", to);
  return openAt < 0 || openAt > closeAt;
}

export function wrapHighlight(text: string, start: number, end: number): HighlightResult {
  let [from, to] = orderedRange(text, start, end);
  while (from < to && /\s/.test(text[from])) from += 1;
  while (to > from && /\s/.test(text[to - 1])) to -= 1;
  const selected = text.slice(from, to);
  if (selected === "") return { ok: false, message: HIGHLIGHT_MESSAGES.empty };
  if (/[[\]\r\n]/.test(selected)) return { ok: false, message: HIGHLIGHT_MESSAGES.forbidden };
  if (codePointLength(selected) > HIGHLIGHT_MAX_LENGTH) {
    return { ok: false, message: HIGHLIGHT_MESSAGES.tooLong };
  }
  if (findHighlightBlock(text, from, to) || insideOpenBracket(text, from, to)) {
    return { ok: false, message: HIGHLIGHT_MESSAGES.alreadyBlock };
  }
  return {
    ok: true,
    text: `${text.slice(0, from)}[${selected}]${text.slice(to)}`,
    selectionStart: from,
    selectionEnd: to + 2,
  };
}

export function unwrapHighlight(text: string, start: number, end: number): HighlightResult {
  const block = findHighlightBlock(text, start, end);
  if (!block) return { ok: false, message: HIGHLIGHT_MESSAGES.noBlock };
  const inner = text.slice(block.open + 1, block.close - 1);
  return {
    ok: true,
    text: text.slice(0, block.open) + inner + text.slice(block.close),
    selectionStart: block.open,
    selectionEnd: block.close - 2,
  };
}
