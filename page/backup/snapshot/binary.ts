// Byte values inside snapshot records travel as {$b64: base64 text}, so a
// snapshot is plain JSON.
import { fromBase64, toBase64 } from "../../crypto/base64";
import { BackupError, UNBACKABLE_VALUE } from "../errors";

export interface EncodedBytes {
  $b64: string;
}

// The encodings made here, frozen: their text is base64 and stays so, which lets a
// writer of JSON put it in without escaping.
const ownEncodings = new WeakSet<object>();

function encoded(bytes: Uint8Array): EncodedBytes {
  const value = Object.freeze({ $b64: toBase64(bytes) });
  ownEncodings.add(value);
  return value;
}

/** The base64 text of an encoding `encodeBinary` made, else undefined. */
export function ownBase64(value: unknown): string | undefined {
  return typeof value === "object" && value !== null && ownEncodings.has(value)
    ? (value as EncodedBytes).$b64
    : undefined;
}

const tagOf = (value: object) => Object.prototype.toString.call(value);

function isPlainObject(value: object): value is Record<string, unknown> {
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null || tagOf(value) === "[object Object]";
}

/**
 * The JSON form of a stored record: bytes as {$b64}, null and undefined as
 * null, texts, numbers, booleans, lists and plain objects as they are. Any
 * other value (a Blob, a Date, a key object…) cannot be backed up.
 */
export function encodeBinary(value: unknown): unknown {
  if (value === null || value === undefined) return null;
  switch (typeof value) {
    case "string":
    case "number":
    case "boolean":
      return value;
    case "object":
      break;
    default:
      throw new BackupError(UNBACKABLE_VALUE);
  }
  if (value instanceof ArrayBuffer || tagOf(value) === "[object ArrayBuffer]") {
    return encoded(new Uint8Array(value as ArrayBuffer));
  }
  if (ArrayBuffer.isView(value)) {
    return encoded(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
  }
  if (Array.isArray(value)) return value.map(encodeBinary);
  if (!isPlainObject(value)) throw new BackupError(UNBACKABLE_VALUE);
  const out: Record<string, unknown> = {};
  for (const [key, member] of Object.entries(value)) out[key] = encodeBinary(member);
  return out;
}

function isEncodedBytes(
  value: Record<string, unknown>,
): value is Record<string, unknown> & EncodedBytes {
  const keys = Object.keys(value);
  return keys.length === 1 && keys[0] === "$b64" && typeof value.$b64 === "string";
}

/** The stored form of a snapshot record: every lone {$b64: text} becomes an ArrayBuffer. */
export function decodeBinary(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(decodeBinary);
  if (typeof value !== "object" || value === null) return value;
  const record = value as Record<string, unknown>;
  if (isEncodedBytes(record)) return fromBase64(record.$b64).buffer;
  const out: Record<string, unknown> = {};
  for (const [key, member] of Object.entries(record)) out[key] = decodeBinary(member);
  return out;
}
