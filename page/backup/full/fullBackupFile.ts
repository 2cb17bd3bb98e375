// The full backup file: one snapshot sealed with AES-GCM under a key derived
// from the user's password.
import { fromBase64, fromUtf8, randomBytes, toBase64, utf8 } from "../../crypto/base64";
import { deriveAesGcmKey } from "../../crypto/deriveKey";
import {
  FULL_BACKUP_ITERATIONS,
  IV_BYTES,
  MAX_FILE_ITERATIONS,
  SALT_BYTES,
} from "../../crypto/params";
import {
  BackupError,
  FULL_BACKUP_DAMAGED,
  FULL_BACKUP_TOO_NEW,
  NOT_FULL_BACKUP,
  WRONG_PASSWORD,
  WRONG_SNAPSHOT,
} from "../errors";
import { jsonUtf8 } from "../snapshot/jsonPieces";
import { checkSnapshot, type DataSnapshot } from "../snapshot/snapshot";
import { utcDateStamp } from "../stamp";

export const FULL_BACKUP_FORMAT = "quillet-data-move";
export const FULL_BACKUP_VERSION = 1;
export const FULL_BACKUP_TYPE = "application/json";

/** Fields in the order they are written. */
export interface FullBackupFile {
  format: typeof FULL_BACKUP_FORMAT;
  version: number;
  createdAt: number;
  iterations: number;
  salt: string;
  iv: string;
  ciphertext: string;
}

/** PBKDF2-SHA-256 of the password to a non-extractable AES-GCM key, outside the key cache. */
export function deriveBackupKey(
  password: string,
  salt: Uint8Array<ArrayBuffer>,
  iterations: number,
): Promise<CryptoKey> {
  return deriveAesGcmKey(password, salt, iterations);
}

/**
 * Levels of a snapshot opened member by member when it is encoded: the snapshot, its two parts,
 * each database, each store's records and each record, whose fields hold the pictures' bytes.
 */
const SNAPSHOT_OPEN_DEPTH = 5;

function additionalData(version: number): Uint8Array<ArrayBuffer> {
  return utf8(`${FULL_BACKUP_FORMAT}:${version}`);
}

export async function sealFullBackup(
  snapshot: DataSnapshot,
  password: string,
): Promise<FullBackupFile> {
  const salt = randomBytes(SALT_BYTES);
  const key = await deriveBackupKey(password, salt, FULL_BACKUP_ITERATIONS);
  return sealWithKey(snapshot, key, salt);
}

/** The sealing step alone, for a key already derived from the password with `salt`. */
export async function sealWithKey(
  snapshot: DataSnapshot,
  key: CryptoKey,
  salt: Uint8Array<ArrayBuffer>,
): Promise<FullBackupFile> {
  const iterations = FULL_BACKUP_ITERATIONS;
  const iv = randomBytes(IV_BYTES);
  const sealed = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, additionalData: additionalData(FULL_BACKUP_VERSION), tagLength: 128 },
    key,
    // Written piece by piece: with pictures, the snapshot's text runs to tens of megabytes.
    jsonUtf8(snapshot, SNAPSHOT_OPEN_DEPTH),
  );
  return {
    format: FULL_BACKUP_FORMAT,
    version: FULL_BACKUP_VERSION,
    createdAt: Date.now(),
    iterations,
    salt: toBase64(salt),
    iv: toBase64(iv),
    ciphertext: toBase64(new Uint8Array(sealed)),
  };
}

/**
 * The file's JSON text in four pieces, so the download never copies the large
 * ciphertext into one more string. Base64 needs no escaping inside quotes.
 */
export function fullBackupParts(file: FullBackupFile): [string, string, string, string] {
  const head = JSON.stringify({
    format: file.format,
    version: file.version,
    createdAt: file.createdAt,
    iterations: file.iterations,
    salt: file.salt,
    iv: file.iv,
  });
  return [head.slice(0, -1), ',"ciphertext":"', file.ciphertext, '"}'];
}

/** Checks the file's outer fields; nothing is derived or decrypted yet. */
export function parseFullBackup(text: string): FullBackupFile {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new BackupError(NOT_FULL_BACKUP);
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    throw new BackupError(NOT_FULL_BACKUP);
  }
  const file = value as Record<string, unknown>;
  if (file.format !== FULL_BACKUP_FORMAT) throw new BackupError(NOT_FULL_BACKUP);
  if (file.version !== FULL_BACKUP_VERSION) throw new BackupError(FULL_BACKUP_TOO_NEW);
  const { iterations } = file;
  if (
    typeof file.salt !== "string" ||
    typeof file.iv !== "string" ||
    typeof file.ciphertext !== "string" ||
    typeof iterations !== "number" ||
    !Number.isInteger(iterations) ||
    iterations < 1 ||
    iterations > MAX_FILE_ITERATIONS
  ) {
    throw new BackupError(FULL_BACKUP_DAMAGED);
  }
  return {
    format: FULL_BACKUP_FORMAT,
    version: file.version,
    createdAt: typeof file.createdAt === "number" ? file.createdAt : 0,
    iterations,
    salt: file.salt,
    iv: file.iv,
    ciphertext: file.ciphertext,
  };
}

export async function openFullBackup(
  file: FullBackupFile,
  password: string,
): Promise<DataSnapshot> {
  let plaintext: string;
  try {
    const key = await deriveBackupKey(password, fromBase64(file.salt), file.iterations);
    const opened = await crypto.subtle.decrypt(
      {
        name: "AES-GCM",
        iv: fromBase64(file.iv),
        additionalData: additionalData(file.version),
        tagLength: 128,
      },
      key,
      fromBase64(file.ciphertext),
    );
    plaintext = fromUtf8(opened);
  } catch {
    throw new BackupError(WRONG_PASSWORD);
  }
  let value: unknown;
  try {
    value = JSON.parse(plaintext);
  } catch {
    throw new BackupError(WRONG_SNAPSHOT);
  }
  return checkSnapshot(value);
}

export function fullBackupFileName(time: number = Date.now()): string {
  return `quillet-full-backup-${utcDateStamp(time)}.json`;
}
