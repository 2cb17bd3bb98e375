// JSON text as consecutive pieces, for values too large to stringify in one go: the pieces can be
// worked out a slice at a time, or encoded into one buffer without the whole text ever being
// built. Every form gives exactly what JSON.stringify gives.
import { ownBase64 } from "./binary";

/** Code units one piece of a long text holds. */
const TEXT_SLICE = 1 << 16;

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
 * below is one piece each, a long text is escaped a slice at a time, and the
 * bytes `encodeBinary` encoded are one piece, unescaped, at any depth.
 */
export function* jsonPieces(value: unknown, depth: number): Generator<string> {
  const base64 = ownBase64(value);
  if (base64 !== undefined) {
    // Base64 needs no escaping: the bytes' text, often megabytes, goes in as it is.
    yield '{"$b64":"';
    yield base64;
    yield '"}';
  } else if (typeof value === "string" && value.length > TEXT_SLICE) {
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

const encoder = new TextEncoder();

/**
 * The UTF-8 bytes of JSON.stringify(value), each piece encoded straight into one
 * buffer: neither the whole text nor an exact-size copy of its bytes is made.
 */
export function jsonUtf8(value: unknown, depth: number): Uint8Array<ArrayBuffer> {
  const pieces = [...jsonPieces(value, depth)];
  let units = 0;
  for (const piece of pieces) units += piece.length;
  // Mostly ASCII, a byte per code unit; the buffer grows when the text is not.
  let buffer = new Uint8Array(units + 1024);
  let at = 0;
  for (let piece of pieces) {
    for (;;) {
      const { read, written } = encoder.encodeInto(piece, buffer.subarray(at));
      at += written;
      if (read === piece.length) break;
      piece = piece.slice(read);
      const grown = new Uint8Array(Math.max(buffer.length * 2, at + piece.length * 3));
      grown.set(buffer.subarray(0, at));
      buffer = grown;
    }
  }
  return buffer.subarray(0, at);
}
