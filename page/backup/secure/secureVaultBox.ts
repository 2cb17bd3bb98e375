// The account area inside an account backup: the one-time-code accounts and the account items,
// sealed under the backup password on their own.
import { fromBase64, fromUtf8, randomBytes, toBase64, utf8 } from "../../crypto/base64";
import { deriveAesGcmKey } from "../../crypto/deriveKey";
import { hasId, isStoredObject, type ListRecord } from "../../crypto/listStore";
import { IV_BYTES, PBKDF2_ITERATIONS, SALT_BYTES } from "../../crypto/params";
import type { TotpRecord } from "../../crypto/totpStore";

export interface VaultBox {
  version: 1;
  salt: string;
  iv: string;
  ciphertext: string;
  iterations: number;
}

export interface VaultBoxContent {
  totp: TotpRecord[];
  items: ListRecord[];
}

export const MIN_BOX_ITERATIONS = 100_000;
export const MAX_BOX_ITERATIONS = 5_000_000;

const BOX_ADDITIONAL_DATA = "quillet-vault-box:backup";

/** PBKDF2-SHA-256 of the password to a non-extractable AES-GCM key, never cached. */
export function deriveBoxKey(
  password: string,
  salt: Uint8Array<ArrayBuffer>,
  iterations: number,
): Promise<CryptoKey> {
  return deriveAesGcmKey(password, salt, iterations);
}

export function isVaultBox(value: unknown): value is VaultBox {
  if (typeof value !== "object" || value === null) return false;
  const box = value as Record<string, unknown>;
  return (
    box.version === 1 &&
    typeof box.salt === "string" &&
    typeof box.iv === "string" &&
    typeof box.ciphertext === "string" &&
    typeof box.iterations === "number"
  );
}

export async function sealVaultBox(content: VaultBoxContent, password: string): Promise<VaultBox> {
  const salt = randomBytes(SALT_BYTES);
  const iv = randomBytes(IV_BYTES);
  const iterations = PBKDF2_ITERATIONS;
  const key = await deriveBoxKey(password, salt, iterations);
  const plaintext = utf8(JSON.stringify({ totp: content.totp, items: content.items }));
  const sealed = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, additionalData: utf8(BOX_ADDITIONAL_DATA), tagLength: 128 },
    key,
    plaintext,
  );
  return {
    version: 1,
    salt: toBase64(salt),
    iv: toBase64(iv),
    ciphertext: toBase64(new Uint8Array(sealed)),
    iterations,
  };
}

/** Fails for a wrong password, damaged data, or an iteration count outside the box's bounds. */
export async function openVaultBox(box: VaultBox, password: string): Promise<VaultBoxContent> {
  const { iterations } = box;
  if (
    !Number.isInteger(iterations) ||
    iterations < MIN_BOX_ITERATIONS ||
    iterations > MAX_BOX_ITERATIONS
  ) {
    throw new Error("The box asks for an iteration count outside its bounds");
  }
  const key = await deriveBoxKey(password, fromBase64(box.salt), iterations);
  const plaintext = await crypto.subtle.decrypt(
    {
      name: "AES-GCM",
      iv: fromBase64(box.iv),
      additionalData: utf8(BOX_ADDITIONAL_DATA),
      tagLength: 128,
    },
    key,
    fromBase64(box.ciphertext),
  );
  const value = JSON.parse(fromUtf8(plaintext)) as Record<string, unknown> | null;
  const list = <T>(field: unknown): T[] => (Array.isArray(field) ? (field as T[]) : []);
  return { totp: list<TotpRecord>(value?.totp), items: list<ListRecord>(value?.items) };
}

/** `own` is a stored entry, which may be anything; `account` a checked one. */
const sameAccount = (own: TotpRecord, account: TotpRecord) =>
  hasId(own, account.id) ||
  (isStoredObject(own) &&
    own.secret === account.secret &&
    own.issuer === account.issuer &&
    own.name === account.name);

/** Replace takes the backup's content; merge adds what is not there yet. */
export function mergeVaultBox(
  current: VaultBoxContent,
  incoming: VaultBoxContent,
  mode: "merge" | "replace",
): VaultBoxContent {
  if (mode === "replace") return incoming;
  return {
    totp: [
      ...current.totp,
      ...incoming.totp.filter((account) => !current.totp.some((own) => sameAccount(own, account))),
    ],
    items: [
      ...current.items,
      ...incoming.items.filter((item) => !current.items.some((own) => hasId(own, item.id))),
    ],
  };
}
