// Placeholder blocks in snippet texts.
//
// Wide form (filling, saved placeholder lists): "[" + one or more characters
// other than "]" + "]". Narrow form (highlight blocks, value strip): the inner
// text also holds no "[" and no line break.

const WIDE_BLOCK = /\[([^\]]+)\]/g;
const NARROW_BLOCK = /\[([^\][\r\n]+)\]/g;

export interface PlaceholderBlock {
  /** Trimmed inner text. */
  name: string;
  /** Index of "[". */
  open: number;
  /** Index after "]". */
  close: number;
}

function blocksOf(text: string, pattern: RegExp, keepBlank = false): PlaceholderBlock[] {
  const blocks: PlaceholderBlock[] = [];
  for (const match of text.matchAll(pattern)) {
    const name = match[1].trim();
    if (name === "" && !keepBlank) continue;
    blocks.push({ name, open: match.index, close: match.index + match[0].length });
  }
  return blocks;
}

/** Wide-form blocks with a non-blank name, in order. */
export function placeholderBlocks(text: string): PlaceholderBlock[] {
  return blocksOf(text, WIDE_BLOCK);
}

/** Narrow-form blocks with a non-blank name, in order. */
export function narrowBlocks(text: string): PlaceholderBlock[] {
  return blocksOf(text, NARROW_BLOCK);
}

/** Every narrow-form block, blank ones such as "[ ]" included (their name is empty). */
export function narrowBlockSpans(text: string): PlaceholderBlock[] {
  return blocksOf(text, NARROW_BLOCK, true);
}

export function nameKey(name: string): string {
  return name.toLocaleLowerCase();
}

/** Block names in order of appearance; later names equal to an earlier one ignoring case are dropped. */
export function placeholderNames(text: string): string[] {
  const seen = new Set<string>();
  const names: string[] = [];
  for (const { name } of placeholderBlocks(text)) {
    const key = nameKey(name);
    if (seen.has(key)) continue;
    seen.add(key);
    names.push(name);
  }
  return names;
}

/** Narrow-form block names, de-duplicated exactly. */
export function narrowBlockNames(text: string): string[] {
  return [...new Set(narrowBlocks(text).map((block) => block.name))];
}

/**
 * Replaces every wide-form block with a non-blank name by `replace(name, raw)`,
 * in one pass over the text: what `replace` returns is inserted literally.
 */
export function replaceBlocks(
  text: string,
  replace: (name: string, raw: string) => string,
): string {
  return text.replace(WIDE_BLOCK, (raw: string, inner: string) => {
    const name = inner.trim();
    return name === "" ? raw : replace(name, raw);
  });
}

export type PlaceholderPart =
  { kind: "text"; text: string } | { kind: "block"; name: string; raw: string };

/** The text cut at its wide-form blocks; blocks with a blank name stay text. */
export function splitPlaceholderText(text: string): PlaceholderPart[] {
  const parts: PlaceholderPart[] = [];
  let at = 0;
  for (const block of placeholderBlocks(text)) {
    if (block.open > at) parts.push({ kind: "text", text: text.slice(at, block.open) });
    parts.push({ kind: "block", name: block.name, raw: text.slice(block.open, block.close) });
    at = block.close;
  }
  if (at < text.length) parts.push({ kind: "text", text: text.slice(at) });
  return parts;
}
