// While the account area has a password, a restore that would replace its
// stores or its lock record must first be given that password (or, for the
// encrypting lock, its recovery code): otherwise restoring a backup from
// before the password would open the area without it.
import { checkDoorPassword, readDoorLock, readEncryptedLock } from "../../crypto/accountLock";
import { ACCOUNT_AREA_KEYS } from "../../crypto/accountStores";
import { unlockWithPassword, unlockWithRecoveryCode } from "../../crypto/encryptedLock";
import type { DataSnapshot } from "../snapshot/snapshot";

/** Which secret opens the stored lock: null without a valid lock record. */
export type AccountSecretKind = "password" | "password-or-code" | null;

export function accountSecretKind(storage: Storage = globalThis.localStorage): AccountSecretKind {
  if (readEncryptedLock(storage)) return "password-or-code";
  return readDoorLock(storage) ? "password" : null;
}

/** True when a password is set and the snapshot holds another account area than the stored one. */
export function restoreNeedsAccountSecret(
  snapshot: DataSnapshot,
  storage: Storage = globalThis.localStorage,
): boolean {
  if (accountSecretKind(storage) === null) return false;
  return ACCOUNT_AREA_KEYS.some(
    (key) => (snapshot.localStorage[key] ?? null) !== storage.getItem(key),
  );
}

/** Whether the text is the account password, or the recovery code of the encrypting lock. */
export async function accountSecretOpensLock(
  secret: string,
  storage: Storage = globalThis.localStorage,
): Promise<boolean> {
  const kind = accountSecretKind(storage);
  if (kind === "password") return checkDoorPassword(secret, storage);
  if (kind === null) return false;
  if ((await unlockWithPassword(secret, storage)) !== null) return true;
  return (await unlockWithRecoveryCode(secret, storage)) !== null;
}
