// Secret texts kept in local storage, sealed under the wrapping key with the
// storage key's name as additional data (a record moved to another key fails).
import { fromBase64, fromUtf8, randomBytes, toBase64, utf8 } from "./base64";
import { IV_BYTES } from "./params";
import { getWrappingKey } from "./wrappingKey";

export interface WrappedText {
  version: 2;
  iv: string;
  ciphertext: string;
}

function parseWrapped(value: unknown): WrappedText | undefined {
  if (typeof value !== "string") return undefined;
  let parsed: unknown;
  try {
    parsed = JSON.parse(value);
  } catch {
    return undefined;
  }
  if (typeof parsed !== "object" || parsed === null) return undefined;
  const record = parsed as Record<string, unknown>;
  if (
    record.version !== 2 ||
    typeof record.iv !== "string" ||
    typeof record.ciphertext !== "string"
  ) {
    return undefined;
  }
  return { version: 2, iv: record.iv, ciphertext: record.ciphertext };
}

export function isWrappedText(value: unknown): boolean {
  return parseWrapped(value) !== undefined;
}

export async function wrapText(text: string, keyName: string): Promise<string> {
  const key = await getWrappingKey(true);
  const iv = randomBytes(IV_BYTES);
  const ciphertext = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, additionalData: utf8(keyName), tagLength: 128 },
    key,
    utf8(text),
  );
  const record: WrappedText = {
    version: 2,
    iv: toBase64(iv),
    ciphertext: toBase64(new Uint8Array(ciphertext)),
  };
  return JSON.stringify(record);
}

export async function unwrapText(value: string, keyName: string): Promise<string> {
  const record = parseWrapped(value);
  if (!record) throw new Error("Stored value is not a wrapped text");
  const key = await getWrappingKey(false);
  const plaintext = await crypto.subtle.decrypt(
    {
      name: "AES-GCM",
      iv: fromBase64(record.iv),
      additionalData: utf8(keyName),
      tagLength: 128,
    },
    key,
    fromBase64(record.ciphertext),
  );
  return fromUtf8(plaintext);
}
