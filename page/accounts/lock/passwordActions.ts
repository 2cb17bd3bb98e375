// The five actions of the account password rows, each checking its fields in
// a fixed order; a failure is thrown with the message the form shows.
import {
  checkAccountPassword,
  checkDoorPassword,
  removeAccountLock,
  setEmailHint,
  validateEmailHint,
  type LockStatus,
} from "../../crypto/accountLock";
import {
  disableAccountEncryption,
  enableAccountEncryption,
  WRONG_CURRENT_PASSWORD,
} from "../../crypto/accountMigration";
import { displayedError, hasChineseText } from "../../images";
import {
  changeAccountPassword,
  renewRecoveryCode,
  unlockWithPassword,
} from "../../crypto/encryptedLock";

export type PasswordAction = "set" | "upgrade" | "change" | "recovery" | "remove";

export interface ActionFields {
  current: string;
  next: string;
  repeat: string;
  hint: string;
}

export interface LockChange {
  mode: LockStatus;
  dataKey?: string;
}

export type ActionOutcome =
  | { kind: "changed"; change: LockChange }
  | { kind: "code"; code: string; change?: LockChange; warning?: string };

export const PASSWORDS_DIFFER = "两次输入的密码不一样";

function fail(message: string): never {
  throw new Error(message);
}

function checkNewPassword({ next, repeat, hint }: ActionFields): void {
  const tooShort = checkAccountPassword(next);
  if (tooShort) fail(tooShort);
  if (next !== repeat) fail(PASSWORDS_DIFFER);
  const badHint = validateEmailHint(hint);
  if (badHint) fail(badHint);
}

export async function runPasswordAction(
  action: PasswordAction,
  fields: ActionFields,
  mode: LockStatus,
  deviceKey: string,
  storage?: Storage,
): Promise<ActionOutcome> {
  const { current, next, hint } = fields;
  if (action === "remove") {
    if (mode === "encrypted") {
      await disableAccountEncryption({ deviceKey, password: current }, storage);
    } else {
      if (!(await checkDoorPassword(current, storage))) fail(WRONG_CURRENT_PASSWORD);
      await removeAccountLock(storage);
    }
    return { kind: "changed", change: { mode: "none" } };
  }
  if (action === "recovery") {
    const code = await renewRecoveryCode(current, storage);
    if (code === null) fail(WRONG_CURRENT_PASSWORD);
    return { kind: "code", code };
  }
  if (action === "upgrade" && !(await checkDoorPassword(current, storage))) {
    fail(WRONG_CURRENT_PASSWORD);
  }
  if (action === "change" && (await unlockWithPassword(current, storage)) === null) {
    fail(WRONG_CURRENT_PASSWORD);
  }
  checkNewPassword(fields);
  if (action === "change") {
    const dataKey = await changeAccountPassword(current, next, storage);
    if (dataKey === null) fail(WRONG_CURRENT_PASSWORD);
    await setEmailHint(hint, storage);
    return { kind: "changed", change: { mode: "encrypted", dataKey } };
  }
  const { recoveryCode, dataKey } = await enableAccountEncryption(
    { deviceKey, password: next, email: hint },
    storage,
  );
  return { kind: "code", code: recoveryCode, change: { mode: "encrypted", dataKey } };
}

/**
 * The error's own message when it is one of the page's (it says what was kept), the storage-full
 * text when the disk or quota is full, else `fallback`: an engine's or the shell's words are not
 * for the user.
 */
export function failureText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : "";
  return hasChineseText(message) ? message : displayedError(error, fallback);
}
