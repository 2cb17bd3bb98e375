// The secure backup file of one kind, and the older backup forms that import still reads.
import { fromBase64, fromUtf8, randomBytes, toBase64, utf8 } from "../../crypto/base64";
import { deriveAesGcmKey } from "../../crypto/deriveKey";
import type { EncryptedEnvelope } from "../../crypto/envelope";
import { IV_BYTES, MAX_FILE_ITERATIONS, PBKDF2_ITERATIONS, SALT_BYTES } from "../../crypto/params";
import { normalizeVault } from "../../vault/document";
import type { ItemKind, VaultData } from "../../vault/types";
import { isVaultBox, type VaultBox } from "./secureVaultBox";
import { utcDateStamp } from "../stamp";

export const SECURE_BACKUP_FORMAT = "quillet-secure-backup";
export const DEVICE_BACKUP_FORMAT = "quillet-device-backup";
export const SECURE_BACKUP_VERSION = 3;
export const SECURE_BACKUP_TYPE = "application/json";

/** Fields in the order they are written. */
export interface SecureBackupFile {
  format: typeof SECURE_BACKUP_FORMAT;
  version: typeof SECURE_BACKUP_VERSION;
  scope: ItemKind;
  createdAt: number;
  envelope: EncryptedEnvelope;
  vaultBox?: VaultBox;
}

/** The older form that carries its own key. */
export interface DeviceBackupFile {
  format: typeof DEVICE_BACKUP_FORMAT;
  envelope: EncryptedEnvelope;
  deviceKey: string;
}

/** A recognised file, waiting for the user's password and mode. */
export type PendingImport =
  | { envelope: EncryptedEnvelope; scope?: ItemKind; vaultBox?: VaultBox }
  | { legacyData: VaultData };

/** Thrown for a file that is none of the accepted forms. */
export class NotSecureBackupError extends Error {
  override name = "NotSecureBackupError";
}

export function secureBackupFileName(scope: ItemKind, time: number = Date.now()): string {
  return (
    (scope === "snippet" ? "quillet-snippets-" : "quillet-secrets-") + utcDateStamp(time) + ".json"
  );
}

export function buildSecureBackupFile(
  scope: ItemKind,
  envelope: EncryptedEnvelope,
  vaultBox: VaultBox | undefined,
  createdAt: number,
): SecureBackupFile {
  const file: SecureBackupFile = {
    format: SECURE_BACKUP_FORMAT,
    version: SECURE_BACKUP_VERSION,
    scope,
    createdAt,
    envelope,
  };
  if (vaultBox) file.vaultBox = vaultBox;
  return file;
}

/** Encrypts a document under a backup password, with a fresh salt and a key kept out of any cache. */
export async function sealVaultEnvelope(
  data: VaultData,
  password: string,
): Promise<EncryptedEnvelope> {
  const salt = randomBytes(SALT_BYTES);
  const iv = randomBytes(IV_BYTES);
  const iterations = PBKDF2_ITERATIONS;
  const key = await deriveAesGcmKey(password, salt, iterations);
  const sealed = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, tagLength: 128 },
    key,
    utf8(JSON.stringify(data)),
  );
  return {
    version: 1,
    salt: toBase64(salt),
    iv: toBase64(iv),
    ciphertext: toBase64(new Uint8Array(sealed)),
    iterations,
    updatedAt: Date.now(),
  };
}

/**
 * Decrypts an envelope from a file with its own iteration count; a count that is not a whole
 * number from 1 to the file ceiling is refused before any key is derived.
 */
export async function openVaultEnvelope(
  envelope: EncryptedEnvelope,
  password: string,
): Promise<VaultData> {
  const { iterations } = envelope;
  if (!Number.isInteger(iterations) || iterations < 1 || iterations > MAX_FILE_ITERATIONS) {
    throw new Error("The envelope asks for an iteration count outside the file bounds");
  }
  const key = await deriveAesGcmKey(password, fromBase64(envelope.salt), iterations);
  const plaintext = await crypto.subtle.decrypt(
    { name: "AES-GCM", iv: fromBase64(envelope.iv), tagLength: 128 },
    key,
    fromBase64(envelope.ciphertext),
  );
  return normalizeVault(JSON.parse(fromUtf8(plaintext)));
}

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const filled = (value: unknown) => typeof value === "string" && value !== "";

/** The envelope's fields as the decryption reads them; undefined without ciphertext and salt. */
function envelopeOf(value: unknown): EncryptedEnvelope | undefined {
  if (!isObject(value) || !filled(value.ciphertext) || !filled(value.salt)) return undefined;
  return {
    version: 1,
    salt: value.salt as string,
    iv: typeof value.iv === "string" ? value.iv : "",
    ciphertext: value.ciphertext as string,
    iterations: typeof value.iterations === "number" ? value.iterations : Number.NaN,
  };
}

function required<T>(value: T | undefined): T {
  if (value === undefined) throw new NotSecureBackupError();
  return value;
}

/**
 * Recognises a backup file's text. A device backup is opened at once with its own key. Any other
 * object that names a format of its own (the full backup, for one) is not a secure backup.
 */
export async function recognizeSecureBackup(text: string): Promise<PendingImport> {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new NotSecureBackupError();
  }
  if (!isObject(value)) throw new NotSecureBackupError();

  if (value.format === SECURE_BACKUP_FORMAT) {
    const envelope = required(envelopeOf(value.envelope));
    if (value.version === 2) return { envelope };
    const scope = value.scope;
    if (value.version !== SECURE_BACKUP_VERSION || (scope !== "snippet" && scope !== "secret")) {
      throw new NotSecureBackupError();
    }
    return isVaultBox(value.vaultBox)
      ? { envelope, scope, vaultBox: value.vaultBox }
      : { envelope, scope };
  }
  if (value.format === DEVICE_BACKUP_FORMAT) {
    const envelope = required(envelopeOf(value.envelope));
    if (!filled(value.deviceKey)) throw new NotSecureBackupError();
    try {
      return { legacyData: await openVaultEnvelope(envelope, value.deviceKey as string) };
    } catch {
      throw new NotSecureBackupError();
    }
  }
  if (value.format !== undefined) throw new NotSecureBackupError();
  if (value.version !== 1) throw new NotSecureBackupError();
  return { envelope: required(envelopeOf(value)) };
}
