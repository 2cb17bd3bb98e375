// The stored ciphertext record: AES-GCM-256 under a PBKDF2-SHA-256 key, with
// optional fixed additional data chosen by each store.
import { fromBase64, randomBytes, toBase64 } from "./base64";
import { deriveKey } from "./deriveKey";
import { isFileIterationCount, IV_BYTES, PBKDF2_ITERATIONS } from "./params";

export interface EncryptedEnvelope {
  version: 1;
  salt: string;
  iv: string;
  ciphertext: string;
  iterations: number;
  updatedAt?: number;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Parses stored envelope text; fails when a field is missing or of the wrong type, or when the
 * count is beyond what any writer uses, before anything derives for minutes on it.
 */
export function parseEnvelope(text: string): EncryptedEnvelope {
  const value: unknown = JSON.parse(text);
  if (
    !isRecord(value) ||
    typeof value.salt !== "string" ||
    typeof value.iv !== "string" ||
    typeof value.ciphertext !== "string" ||
    !isFileIterationCount(value.iterations)
  ) {
    throw new Error("Stored envelope is malformed");
  }
  const envelope: EncryptedEnvelope = {
    version: 1,
    salt: value.salt,
    iv: value.iv,
    ciphertext: value.ciphertext,
    iterations: value.iterations,
  };
  if (typeof value.updatedAt === "number") envelope.updatedAt = value.updatedAt;
  return envelope;
}

/** Encrypts bytes at the write iteration count, with a fresh IV. */
export async function sealBytes(
  plaintext: Uint8Array<ArrayBuffer>,
  secret: string,
  salt: Uint8Array<ArrayBuffer>,
  additionalData?: Uint8Array<ArrayBuffer>,
): Promise<EncryptedEnvelope> {
  const iterations = PBKDF2_ITERATIONS;
  const key = await deriveKey(secret, salt, iterations);
  const iv = randomBytes(IV_BYTES);
  const params: AesGcmParams = { name: "AES-GCM", iv, tagLength: 128 };
  if (additionalData) params.additionalData = additionalData;
  const ciphertext = new Uint8Array(await crypto.subtle.encrypt(params, key, plaintext));
  return {
    version: 1,
    salt: toBase64(salt),
    iv: toBase64(iv),
    ciphertext: toBase64(ciphertext),
    iterations,
  };
}

/** Decrypts with the envelope's own salt and iteration count. */
export async function openBytes(
  envelope: EncryptedEnvelope,
  secret: string,
  additionalData?: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer>> {
  const salt = fromBase64(envelope.salt);
  const iv = fromBase64(envelope.iv);
  const ciphertext = fromBase64(envelope.ciphertext);
  const key = await deriveKey(secret, salt, envelope.iterations);
  const params: AesGcmParams = { name: "AES-GCM", iv, tagLength: 128 };
  if (additionalData) params.additionalData = additionalData;
  return new Uint8Array(await crypto.subtle.decrypt(params, key, ciphertext));
}
