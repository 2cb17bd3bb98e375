// Text helpers of the editors and the AI features: rule-based tidy, cutters, two-part notes.

const han = "\\u3400-\\u9fff";
const closingMarks = "）」』”》";
const openingMarks = "（「『“《";
const fullWidthMarks = "，。！？；：、）」』”》";

const blankRun = /[ \t\u3000]+/g;
const spaceBetweenHan = new RegExp(`([${han}${closingMarks}])\\s+(?=[${han}${openingMarks}])`, "g");
const spaceBeforeAsciiMark = /\s+(?=[,;!?])/g;
const spaceBeforeColonOrStop = /\s+([:.])(?=\s|$)/g;
const spaceBeforeFullWidthMark = new RegExp(`\\s+(?=[${fullWidthMarks}])`, "g");
const spaceAfterOpeningMark = new RegExp(`([${openingMarks}])\\s+`, "g");
const markBeforeLetter = /[,;!?](?=[A-Za-z])/g;

// Links (scheme:// or www. up to white space) and e-mail addresses carry punctuation of their
// own ("?ref=a,b") that must stay as it is.
const protectedRun =
  /(?:\b[A-Za-z][A-Za-z0-9+.-]*:\/\/|\bwww\.)\S+|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+/g;

/** Two private-use characters that the text does not contain, to stand in for protected runs. */
function sentinelPair(text: string): [string, string] {
  const free: string[] = [];
  for (let code = 0xe000; free.length < 2; code += 1) {
    const char = String.fromCharCode(code);
    if (!text.includes(char)) free.push(char);
  }
  return [free[0]!, free[1]!];
}

function tidyLine(raw: string): string {
  let line = raw.replace(blankRun, " ").trim();
  // Links and addresses are set aside so that no rule sees their inside; the stand-in is neither
  // a letter, a Chinese character nor a mark, so the rules around it act as on a plain word.
  const [open, close] = sentinelPair(line);
  const kept: string[] = [];
  line = line.replace(protectedRun, (run) => open + String(kept.push(run) - 1) + close);
  line = line.replace(spaceBetweenHan, "$1");
  line = line.replace(spaceBeforeAsciiMark, "");
  line = line.replace(spaceBeforeColonOrStop, "$1");
  line = line.replace(spaceBeforeFullWidthMark, "");
  line = line.replace(spaceAfterOpeningMark, "$1");
  line = line.replace(markBeforeLetter, "$& ");
  if (kept.length === 0) return line;
  const standIn = new RegExp(`${open}(\\d+)${close}`, "g");
  return line.replace(standIn, (_, index: string) => kept[Number(index)]!);
}

/** Rule-based tidy of spacing, punctuation and empty lines. */
export function tidyText(text: string): string {
  const lines = text.replace(/\r\n?/g, "\n").split("\n").map(tidyLine);
  return lines
    .join("\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

export const tidyMessages = {
  empty: "暂时无法生成，内容没有改动",
  unchanged: "已经很整齐了，没有需要改的地方",
} as const;

export type TidyOutcome =
  | { status: "stale" }
  | { status: "empty"; message: string }
  | { status: "unchanged"; message: string }
  | { status: "replaced"; text: string };

/**
 * Checks a tidy or AI result against the editor: a result for text the user has since changed is
 * stale; an empty or unchanged result keeps the text with a message.
 */
export function compareTidy(input: string, current: string, result: string): TidyOutcome {
  if (current !== input) return { status: "stale" };
  const trimmed = result.trim();
  if (trimmed === "") return { status: "empty", message: tidyMessages.empty };
  if (trimmed === input.trim()) return { status: "unchanged", message: tidyMessages.unchanged };
  return { status: "replaced", text: trimmed };
}

/** The first `max` code points of the text, untrimmed (the user is still typing). */
export function cutCodePoints(text: string, max: number): string {
  const points = [...text];
  return points.length <= max ? text : points.slice(0, max).join("");
}

export function codePointLength(text: string): number {
  return [...text].length;
}

/** Trimmed and cut to the first n code points. */
export function cutText(text: string, n = 10): string {
  const trimmed = text.trim();
  const points = Array.from(trimmed);
  return points.length <= n ? trimmed : points.slice(0, n).join("");
}

export const noteLimit = 120;
export const summaryTipLimit = 40;

export function cutNote(text: string): string {
  return cutText(text, noteLimit);
}

/** Cut at the first line break: the first line (without a trailing CR) and the rest. */
export function splitSecret(text: string): [string, string] {
  const at = text.indexOf("\n");
  if (at < 0) return [text, ""];
  return [text.slice(0, at).replace(/\r$/, ""), text.slice(at + 1)];
}

export function joinSecret(pair: readonly [string, string]): string {
  return pair[0] + "\n" + pair[1];
}

export function parseSecretSegments(value: unknown): [string, string] | undefined {
  if (!Array.isArray(value) || value.length !== 2) return undefined;
  const [first, second] = value as unknown[];
  return typeof first === "string" && typeof second === "string" ? [first, second] : undefined;
}
