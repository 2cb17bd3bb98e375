// Operations on the encrypting lock. Without a valid version-2 record those
// that return a value give null and those that change the record do nothing.
import {
  checkAccountPassword,
  readEncryptedLock,
  storeEncryptedLock,
  type AccountLockV2,
  type LockPhase,
} from "./accountLock";
import { newRecoveryCode, normalizeRecoveryCode, unwrapDataKey, wrapDataKey } from "./lockWrap";

function assertPasswordRule(password: string): void {
  const problem = checkAccountPassword(password);
  if (problem) throw new Error(problem);
}

/** Stores a fresh record with both wraps, the code not yet confirmed. */
export async function writeEncryptedLock(
  phase: LockPhase,
  dataKey: string,
  password: string,
  recoveryCode: string,
  email: string,
  storage?: Storage,
  resealOwed = false,
): Promise<void> {
  const wrapPw = await wrapDataKey(dataKey, password);
  const wrapRecovery = await wrapDataKey(dataKey, normalizeRecoveryCode(recoveryCode));
  const lock: AccountLockV2 = {
    version: 2,
    phase,
    at: Date.now(),
    wrapPw,
    wrapRecovery,
    codeShown: false,
  };
  const hint = email.trim();
  if (hint !== "") lock.email = hint;
  if (resealOwed) lock.resealOwed = true;
  await storeEncryptedLock(lock, storage);
}

async function setPhase(phase: LockPhase, storage?: Storage): Promise<void> {
  const lock = readEncryptedLock(storage);
  if (lock && lock.phase !== phase) await storeEncryptedLock({ ...lock, phase }, storage);
}

/** Whether the daily backups taken before the switch-on still wait for their re-seal. */
export function backupsResealOwed(storage?: Storage): boolean {
  return readEncryptedLock(storage)?.resealOwed === true;
}

export async function markBackupsResealed(storage?: Storage): Promise<void> {
  const lock = readEncryptedLock(storage);
  if (!lock?.resealOwed) return;
  const { resealOwed: _done, ...rest } = lock;
  await storeEncryptedLock(rest, storage);
}

export function markLockReady(storage?: Storage): Promise<void> {
  return setPhase("ready", storage);
}

export function markLockMigrating(storage?: Storage): Promise<void> {
  return setPhase("migrating", storage);
}

export async function unlockWithPassword(
  password: string,
  storage?: Storage,
): Promise<string | null> {
  const lock = readEncryptedLock(storage);
  return lock ? unwrapDataKey(lock.wrapPw, password) : null;
}

/** The data key under the recovery code, typed in any grouping or case; null when it does not open. */
export async function unlockWithRecoveryCode(
  code: string,
  storage?: Storage,
): Promise<string | null> {
  const lock = readEncryptedLock(storage);
  return lock ? unwrapDataKey(lock.wrapRecovery, normalizeRecoveryCode(code)) : null;
}

/** Sets a new password with the recovery code; the code counts as saved from then on. */
export async function resetPasswordWithCode(
  code: string,
  newPassword: string,
  storage?: Storage,
): Promise<string | null> {
  const lock = readEncryptedLock(storage);
  if (!lock) return null;
  const dataKey = await unlockWithRecoveryCode(code, storage);
  if (dataKey === null) return null;
  assertPasswordRule(newPassword);
  const wrapPw = await wrapDataKey(dataKey, newPassword);
  await storeEncryptedLock({ ...lock, wrapPw, codeShown: true }, storage);
  return dataKey;
}

export async function changeAccountPassword(
  currentPassword: string,
  newPassword: string,
  storage?: Storage,
): Promise<string | null> {
  const lock = readEncryptedLock(storage);
  if (!lock) return null;
  const dataKey = await unwrapDataKey(lock.wrapPw, currentPassword);
  if (dataKey === null) return null;
  assertPasswordRule(newPassword);
  const wrapPw = await wrapDataKey(dataKey, newPassword);
  await storeEncryptedLock({ ...lock, wrapPw }, storage);
  return dataKey;
}

/** A new recovery code, not yet confirmed; the old one stops working. */
export async function renewRecoveryCode(
  password: string,
  storage?: Storage,
): Promise<string | null> {
  const lock = readEncryptedLock(storage);
  if (!lock) return null;
  const dataKey = await unwrapDataKey(lock.wrapPw, password);
  if (dataKey === null) return null;
  const code = newRecoveryCode();
  const wrapRecovery = await wrapDataKey(dataKey, normalizeRecoveryCode(code));
  await storeEncryptedLock({ ...lock, wrapRecovery, codeShown: false }, storage);
  return code;
}

export function recoveryCodeUnconfirmed(storage?: Storage): boolean {
  return readEncryptedLock(storage)?.codeShown === false;
}

export async function confirmRecoveryCode(storage?: Storage): Promise<void> {
  const lock = readEncryptedLock(storage);
  if (lock && !lock.codeShown) await storeEncryptedLock({ ...lock, codeShown: true }, storage);
}

/** Replaces a code that was never confirmed as saved; null when there is none to replace. */
export async function renewUnconfirmedCode(
  password: string,
  storage?: Storage,
): Promise<string | null> {
  return recoveryCodeUnconfirmed(storage) ? renewRecoveryCode(password, storage) : null;
}
