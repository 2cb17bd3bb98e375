// A daily file of several megabytes is written, encoded and decoded a slice at
// a time, with a turn for the page between slices, so that no single task
// holds the page for long. Every result is exactly what the one-call form
// (JSON.stringify, TextEncoder, TextDecoder) gives.
import { utf8 } from "../../crypto/base64";
import { jsonPieces, textSlices } from "../snapshot/jsonPieces";

/** How long one slice may run; a frame is 16 ms. */
export const SLICE_MS = 8;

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
