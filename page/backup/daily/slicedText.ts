// A daily file of several megabytes is written, encoded and decoded a slice at
// a time, with a turn for the page between slices, so that no single task
// holds the page for long. Every result is exactly what the one-call form
// (JSON.stringify, TextEncoder, TextDecoder) gives.
import { utf8 } from "../../crypto/base64";

/** How long one slice may run; a frame is 16 ms. */
export const SLICE_MS = 8;

/** Code units one piece of a long text holds. */
const TEXT_SLICE = 1 << 16;
/** Bytes one decoding step takes. */
const BYTES_SLICE = 1 << 18;

export const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Calls `each` for every item, giving the page a turn whenever a slice has used its time. */
export async function forEachInSlices<T>(
  items: Iterable<T>,
  each: (item: T) => void,
): Promise<void> {
  let end = performance.now() + SLICE_MS;
  for (const item of items) {
    each(item);
    if (performance.now() >= end) {
      await yieldToPage();
      end = performance.now() + SLICE_MS;
    }
  }
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

/**
 * `text` in consecutive pieces of about `size` code units. A surrogate pair is
 * never parted, so each piece escapes and encodes as it does within the whole.
 */
export function* textSlices(text: string, size: number = TEXT_SLICE): Generator<string> {
  let start = 0;
  while (start < text.length) {
    let end = Math.min(start + size, text.length);
    if (
      end < text.length &&
      isHighSurrogate(text.charCodeAt(end - 1)) &&
      isLowSurrogate(text.charCodeAt(end))
    ) {
      end += 1;
    }
    yield text.slice(start, end);
    start = end;
  }
}

function opensUp(value: unknown): value is object {
  if (typeof value !== "object" || value === null) return false;
  if (typeof (value as { toJSON?: unknown }).toJSON === "function") return false;
  if (Array.isArray(value)) return true;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

const leftOutOfJson = (value: unknown) =>
  value === undefined || typeof value === "function" || typeof value === "symbol";

/**
 * JSON.stringify(value) of a plain JSON value as consecutive pieces: lists and
 * plain objects down to `depth` levels are opened member by member, what lies
 * below is one piece each, and a long text is escaped a slice at a time.
 */
export function* jsonPieces(value: unknown, depth: number): Generator<string> {
  if (typeof value === "string" && value.length > TEXT_SLICE) {
    yield '"';
    for (const part of textSlices(value)) yield JSON.stringify(part).slice(1, -1);
    yield '"';
  } else if (depth > 0 && Array.isArray(value) && opensUp(value)) {
    yield "[";
    for (let index = 0; index < value.length; index += 1) {
      if (index > 0) yield ",";
      const member: unknown = value[index];
      if (leftOutOfJson(member)) yield "null";
      else yield* jsonPieces(member, depth - 1);
    }
    yield "]";
  } else if (depth > 0 && opensUp(value)) {
    yield "{";
    let first = true;
    for (const [key, member] of Object.entries(value)) {
      if (leftOutOfJson(member)) continue;
      yield `${first ? "" : ","}${JSON.stringify(key)}:`;
      first = false;
      yield* jsonPieces(member, depth - 1);
    }
    yield "}";
  } else {
    yield JSON.stringify(value);
  }
}

/** JSON.stringify(value), worked out in slices (see `jsonPieces`). */
export async function stringifyInSlices(value: unknown, depth: number): Promise<string> {
  const pieces: string[] = [];
  await forEachInSlices(jsonPieces(value, depth), (piece) => pieces.push(piece));
  // Joining copies the whole text: a task of its own.
  await yieldToPage();
  const text = pieces.join("");
  await yieldToPage();
  return text;
}

/** The UTF-8 bytes of `text`, encoded in slices. */
export async function utf8InSlices(text: string): Promise<Uint8Array<ArrayBuffer>> {
  const parts: Uint8Array[] = [];
  let length = 0;
  await forEachInSlices(textSlices(text), (piece) => {
    const bytes = utf8(piece);
    parts.push(bytes);
    length += bytes.length;
  });
  await yieldToPage();
  const whole = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  await yieldToPage();
  return whole;
}

function* byteSlices(bytes: Uint8Array): Generator<Uint8Array> {
  for (let start = 0; start < bytes.length; start += BYTES_SLICE) {
    yield bytes.subarray(start, start + BYTES_SLICE);
  }
}

/** The text of UTF-8 `bytes`, decoded in slices; invalid UTF-8 throws as `fromUtf8` does. */
export async function fromUtf8InSlices(bytes: ArrayBuffer | Uint8Array): Promise<string> {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const decoder = new TextDecoder("utf-8", { fatal: true });
  const parts: string[] = [];
  await forEachInSlices(byteSlices(view), (slice) => {
    parts.push(decoder.decode(slice, { stream: true }));
  });
  parts.push(decoder.decode());
  return parts.join("");
}
