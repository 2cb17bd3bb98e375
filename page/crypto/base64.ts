// Standard base64 (RFC 4648 alphabet, padded) for bytes stored as text.

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const PAD = 0x3d;
// Base64 output is ASCII, which UTF-8 decodes byte for byte.
const ascii = new TextDecoder();
const NOT_BASE64 = /[^A-Za-z0-9+/=]/;

// Engines that have the built-in codec (WebKit, recent Chromium) use it; others
// take the table-driven fallback below.
const nativeToBase64 = (Uint8Array.prototype as { toBase64?: (this: Uint8Array) => string })
  .toBase64;
const nativeFromBase64 = (Uint8Array as { fromBase64?: (text: string) => Uint8Array }).fromBase64;

// Every 12-bit group as its two output characters in one 16-bit store, laid out
// for the machine's byte order so a Uint16Array write puts them in text order.
const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
const PAIRS = new Uint16Array(4096);
for (let n = 0; n < 4096; n += 1) {
  const first = ALPHABET.charCodeAt(n >>> 6);
  const second = ALPHABET.charCodeAt(n & 63);
  PAIRS[n] = littleEndian ? first | (second << 8) : (first << 8) | second;
}

// Checked piece by piece: one pattern over the whole text would backtrack
// through megabytes of vault ciphertext and overflow the stack.
function isBase64(text: string): boolean {
  if (text.length % 4 !== 0 || NOT_BASE64.test(text)) return false;
  const padding = text.indexOf("=");
  return padding < 0 || (padding >= text.length - 2 && text.endsWith("="));
}

/**
 * The script encoder: two table stores per three bytes into ASCII bytes, then
 * one decode into text. Building the text with String.fromCharCode over slices
 * costs seconds for a vault of several MiB.
 */
export function toBase64Fallback(bytes: Uint8Array): string {
  const length = Math.ceil(bytes.length / 3) * 4;
  // Even length, so the whole buffer can be viewed as 16-bit units.
  const out = new Uint8Array(length + (length & 1));
  const pairs = new Uint16Array(out.buffer);
  const whole = bytes.length - (bytes.length % 3);
  let o = 0;
  let i = 0;
  for (; i < whole; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    pairs[o++] = PAIRS[n >>> 12];
    pairs[o++] = PAIRS[n & 4095];
  }
  const rest = bytes.length - whole;
  if (rest > 0) {
    const n = (bytes[i] << 16) | (rest === 2 ? bytes[i + 1] << 8 : 0);
    let b = o * 2;
    out[b++] = ALPHABET.charCodeAt(n >>> 18);
    out[b++] = ALPHABET.charCodeAt((n >>> 12) & 63);
    out[b++] = rest === 2 ? ALPHABET.charCodeAt((n >>> 6) & 63) : PAD;
    out[b] = PAD;
  }
  return ascii.decode(out.subarray(0, length));
}

export function toBase64(bytes: Uint8Array): string {
  return nativeToBase64 ? nativeToBase64.call(bytes) : toBase64Fallback(bytes);
}

export function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  if (typeof text !== "string" || !isBase64(text)) {
    throw new Error("Invalid base64 text");
  }
  if (nativeFromBase64) return nativeFromBase64(text) as Uint8Array<ArrayBuffer>;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function toHex(bytes: Uint8Array): string {
  let hex = "";
  for (const byte of bytes) hex += byte.toString(16).padStart(2, "0");
  return hex;
}

export function randomBytes(length: number): Uint8Array<ArrayBuffer> {
  return crypto.getRandomValues(new Uint8Array(length));
}

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8", { fatal: true });

export function utf8(text: string): Uint8Array<ArrayBuffer> {
  return encoder.encode(text) as Uint8Array<ArrayBuffer>;
}

/**
 * UTF-8 of a large text as a view into a buffer sized for the worst case:
 * encoding into place skips the exact-size copy `encode` makes. For handing
 * straight to a cipher, not for keeping.
 */
export function utf8View(text: string): Uint8Array<ArrayBuffer> {
  const buffer = new Uint8Array(text.length * 3);
  const { written } = encoder.encodeInto(text, buffer);
  return buffer.subarray(0, written);
}

export function fromUtf8(bytes: ArrayBuffer | Uint8Array): string {
  return decoder.decode(bytes);
}
