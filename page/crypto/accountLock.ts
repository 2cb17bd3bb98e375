// The account lock record: the encrypting lock (version 2) and the older door
// lock (version 1), which only gated the page. Every reader reads the stored
// value fresh.
import { KEY_ACCOUNT_LOCK } from "../storage/storageKeys";
import { setItemMirrored } from "../storage/mirroredWrite";
import { fromBase64, utf8 } from "./base64";
import type { LockWrap } from "./lockWrap";
import { isFileIterationCount } from "./params";

export type LockStatus = "none" | "door" | "encrypted";
export type LockPhase = "migrating" | "ready";

export interface AccountLockV2 {
  version: 2;
  phase: LockPhase;
  at: number;
  wrapPw: LockWrap;
  wrapRecovery: LockWrap;
  email?: string;
  codeShown: boolean;
  /**
   * Set by the write that switches the lock on: the daily backups taken before
   * still hold the account stores under the device key until they are re-sealed.
   */
  resealOwed?: true;
}

export interface AccountLockV1 {
  version: 1;
  salt: string;
  hash: string;
  iterations: number;
  email?: string;
}

export const PASSWORD_MIN_LENGTH = 8;
export const PASSWORD_TOO_SHORT = "密码至少 8 位";
export const EMAIL_HINT_MAX_LENGTH = 120;
export const EMAIL_HINT_INVALID = "邮箱格式不对";

function defaultStorage(): Storage {
  return globalThis.localStorage;
}

/** The stored lock text; null when absent or when storage cannot be read. */
function readLockText(storage?: Storage): string | null {
  try {
    return (storage ?? defaultStorage()).getItem(KEY_ACCOUNT_LOCK);
  } catch {
    return null;
  }
}

function parseRecord(text: string | null): Record<string, unknown> | null {
  if (text === null || text === "") return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

const isFilled = (value: unknown) => typeof value === "object" && value !== null;

function toV2(record: Record<string, unknown> | null): AccountLockV2 | null {
  if (!record || record.version !== 2 || !isFilled(record.wrapPw)) return null;
  if (!isFilled(record.wrapRecovery)) return null;
  const lock: AccountLockV2 = {
    version: 2,
    phase: record.phase === "ready" ? "ready" : "migrating",
    at: typeof record.at === "number" ? record.at : 0,
    wrapPw: record.wrapPw as LockWrap,
    wrapRecovery: record.wrapRecovery as LockWrap,
    codeShown: record.codeShown === true,
  };
  if (typeof record.email === "string" && record.email !== "") lock.email = record.email;
  if (record.resealOwed === true) lock.resealOwed = true;
  return lock;
}

function toV1(record: Record<string, unknown> | null): AccountLockV1 | null {
  if (!record || record.version !== 1) return null;
  const { salt, hash, iterations, email } = record;
  if (typeof salt !== "string" || typeof hash !== "string" || typeof iterations !== "number") {
    return null;
  }
  const lock: AccountLockV1 = { version: 1, salt, hash, iterations };
  if (typeof email === "string" && email !== "") lock.email = email;
  return lock;
}

export function readEncryptedLock(storage?: Storage): AccountLockV2 | null {
  return toV2(parseRecord(readLockText(storage)));
}

export function readDoorLock(storage?: Storage): AccountLockV1 | null {
  return toV1(parseRecord(readLockText(storage)));
}

/** Anything stored that is not a valid encrypting lock keeps the page closed as a door lock. */
export function lockStatus(storage?: Storage): LockStatus {
  const text = readLockText(storage);
  if (text === null || text === "") return "none";
  return toV2(parseRecord(text)) ? "encrypted" : "door";
}

export function hasAccountLock(storage?: Storage): boolean {
  return lockStatus(storage) !== "none";
}

export function lockPhase(storage?: Storage): LockPhase | null {
  return readEncryptedLock(storage)?.phase ?? null;
}

/** Field order as stored: version, phase, at, wrapPw, wrapRecovery, email, codeShown, resealOwed. */
export async function storeEncryptedLock(lock: AccountLockV2, storage?: Storage): Promise<void> {
  const record: AccountLockV2 = {
    version: 2,
    phase: lock.phase,
    at: lock.at,
    wrapPw: lock.wrapPw,
    wrapRecovery: lock.wrapRecovery,
    ...(lock.email ? { email: lock.email } : {}),
    codeShown: lock.codeShown,
    ...(lock.resealOwed ? { resealOwed: true as const } : {}),
  };
  await setItemMirrored(storage ?? defaultStorage(), KEY_ACCOUNT_LOCK, JSON.stringify(record));
}

/**
 * The stored lock text owing the re-seal or not; any other text, and a record
 * that already says so, come back unchanged.
 */
export function lockTextOwing(text: string, owed: boolean): string {
  const record = parseRecord(text);
  if (!record || !toV2(record) || (record.resealOwed === true) === owed) return text;
  const { resealOwed: _dropped, ...rest } = record;
  return JSON.stringify(owed ? { ...rest, resealOwed: true } : rest);
}

export async function removeAccountLock(storage?: Storage): Promise<void> {
  await setItemMirrored(storage ?? defaultStorage(), KEY_ACCOUNT_LOCK, null);
}

/** "" when the password is long enough, else the message. Counted in code points, not trimmed. */
export function checkAccountPassword(password: string): string {
  return [...password].length < PASSWORD_MIN_LENGTH ? PASSWORD_TOO_SHORT : "";
}

const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** "" when the hint may be stored (empty included), else the message. */
export function validateEmailHint(text: string): string {
  const hint = text.trim();
  if (hint === "") return "";
  if (hint.length > EMAIL_HINT_MAX_LENGTH || !EMAIL_SHAPE.test(hint)) return EMAIL_HINT_INVALID;
  return "";
}

export function maskEmail(email: string): string {
  const at = email.indexOf("@");
  const local = at < 0 ? email : email.slice(0, at);
  const first = [...local][0] ?? "";
  return at < 0 ? first + "***" : first + "***@" + email.slice(at + 1);
}

export function readEmailHint(storage?: Storage): string {
  return readEncryptedLock(storage)?.email ?? readDoorLock(storage)?.email ?? "";
}

/** Stores the trimmed hint in whichever lock is there; an empty text removes it. */
export async function setEmailHint(text: string, storage?: Storage): Promise<void> {
  const invalid = validateEmailHint(text);
  const hint = text.trim();
  const v2 = readEncryptedLock(storage);
  if (v2) {
    if (invalid) throw new Error(invalid);
    const { email: _old, ...rest } = v2;
    await storeEncryptedLock(hint === "" ? rest : { ...rest, email: hint }, storage);
    return;
  }
  const v1 = readDoorLock(storage);
  if (v1) {
    if (invalid) throw new Error(invalid);
    const { email: _old, ...rest } = v1;
    const record: AccountLockV1 = hint === "" ? rest : { ...rest, email: hint };
    await setItemMirrored(storage ?? defaultStorage(), KEY_ACCOUNT_LOCK, JSON.stringify(record));
  }
}

/** Equal length and equal bytes, looking at every byte whatever the first difference. */
function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i += 1) diff |= a[i] ^ b[i];
  return diff === 0;
}

/** True when a door lock is stored and the password matches its hash; a damaged count never does. */
export async function checkDoorPassword(password: string, storage?: Storage): Promise<boolean> {
  const lock = readDoorLock(storage);
  if (!lock || !isFileIterationCount(lock.iterations)) return false;
  const material = await crypto.subtle.importKey("raw", utf8(password), "PBKDF2", false, [
    "deriveBits",
  ]);
  const bits = await crypto.subtle.deriveBits(
    { name: "PBKDF2", hash: "SHA-256", salt: fromBase64(lock.salt), iterations: lock.iterations },
    material,
    256,
  );
  return sameBytes(new Uint8Array(bits), fromBase64(lock.hash));
}

export interface PasswordResetResult {
  ok: false;
  reason: "no-server" | "no-email";
}

/** No reset service exists: nothing is sent anywhere. */
export async function requestPasswordReset(storage?: Storage): Promise<PasswordResetResult> {
  return { ok: false, reason: readEmailHint(storage) === "" ? "no-email" : "no-server" };
}
