// The account data key sealed under one secret (the password or the recovery
// code). Wrap keys are derived outside the shared key cache, which would keep
// a password-derived key alive for the whole page load.
import { fromBase64, fromUtf8, randomBytes, toBase64, utf8 } from "./base64";
import { deriveAesGcmKey } from "./deriveKey";
import { isFileIterationCount, IV_BYTES, LOCK_WRAP_ITERATIONS, SALT_BYTES } from "./params";

export interface LockWrap {
  salt: string;
  iv: string;
  ct: string;
  iterations: number;
}

const WRAP_AAD = "quillet-account-lock:wrap";
const DATA_KEY_BYTES = 32;
const RECOVERY_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
const RECOVERY_LENGTH = 20;

export function isLockWrap(value: unknown): value is LockWrap {
  if (typeof value !== "object" || value === null) return false;
  const wrap = value as Record<string, unknown>;
  return (
    typeof wrap.salt === "string" &&
    typeof wrap.iv === "string" &&
    typeof wrap.ct === "string" &&
    typeof wrap.iterations === "number"
  );
}

export async function wrapDataKey(dataKey: string, secret: string): Promise<LockWrap> {
  const salt = randomBytes(SALT_BYTES);
  const iv = randomBytes(IV_BYTES);
  const iterations = LOCK_WRAP_ITERATIONS;
  const key = await deriveAesGcmKey(secret, salt, iterations);
  const ct = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, tagLength: 128, additionalData: utf8(WRAP_AAD) },
    key,
    utf8(dataKey),
  );
  return { salt: toBase64(salt), iv: toBase64(iv), ct: toBase64(new Uint8Array(ct)), iterations };
}

/** The data key, or null when the secret is wrong or the wrap is damaged (its count included). */
export async function unwrapDataKey(wrap: unknown, secret: string): Promise<string | null> {
  try {
    if (!isLockWrap(wrap) || !isFileIterationCount(wrap.iterations)) return null;
    const key = await deriveAesGcmKey(secret, fromBase64(wrap.salt), wrap.iterations);
    const plain = await crypto.subtle.decrypt(
      {
        name: "AES-GCM",
        iv: fromBase64(wrap.iv),
        tagLength: 128,
        additionalData: utf8(WRAP_AAD),
      },
      key,
      fromBase64(wrap.ct),
    );
    return fromUtf8(plain);
  } catch {
    return null;
  }
}

export function newDataKey(): string {
  return toBase64(randomBytes(DATA_KEY_BYTES));
}

/** Five groups of four characters; 256 is a multiple of 32, so the mod keeps them uniform. */
export function newRecoveryCode(): string {
  const chars = [...randomBytes(RECOVERY_LENGTH)].map((byte) => RECOVERY_ALPHABET[byte % 32]);
  const groups: string[] = [];
  for (let i = 0; i < RECOVERY_LENGTH; i += 4) groups.push(chars.slice(i, i + 4).join(""));
  return groups.join("-");
}

/** Upper case, letters and digits only: grouping, spaces and case do not matter. */
export function normalizeRecoveryCode(code: string): string {
  return code.toUpperCase().replace(/[^A-Z0-9]/g, "");
}
