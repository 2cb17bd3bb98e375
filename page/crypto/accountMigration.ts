// Switching the encrypting lock on and off re-encrypts the three account
// stores. Each direction either completes or puts every key back as it was;
// a run cut off by the end of the process is finished at the next unlock.
import { KEY_ACCOUNT_LOCK, KEY_ACCOUNT_PREMIGRATION } from "../storage/storageKeys";
import {
  checkAccountPassword,
  lockPhase,
  readEncryptedLock,
  removeAccountLock,
} from "./accountLock";
import {
  putBackKey,
  readAccountStores,
  restoreAccountKeys,
  snapshotAccountKeys,
  writeAccountStores,
  type AccountStores,
} from "./accountStores";
import {
  markLockMigrating,
  markLockReady,
  unlockWithPassword,
  writeEncryptedLock,
} from "./encryptedLock";
import { openAccountItemStore } from "./accountItemStore";
import { newDataKey, newRecoveryCode } from "./lockWrap";
import { runMigration } from "./migrationGate";
import { pageSessionId } from "./pageSession";
import { writePremigrationCopy } from "./premigration";
import { boundSiteIcons, readSiteIcons } from "./siteIconCache";
import { openTotpStore } from "./totpStore";
import { notifyVaultChanged } from "./vaultChanged";

export const ENABLE_FAILED = "没能加密，数据和密码都没有改动";
export const ENABLE_CHECK_FAILED = "加密后核对不一致";
export const ALREADY_ENCRYPTED = "已经加密过了";
export const DISABLE_FAILED = "没能关闭，数据没有改动";
export const DISABLE_CHECK_FAILED = "核对不一致";
export const WRONG_CURRENT_PASSWORD = "现在的密码不对";

/**
 * What a correct write must read back as. The icon writer keeps only the
 * newest entries within its bounds, so the map is compared in that form.
 */
function expectedText(stores: AccountStores): string {
  const icons = Object.fromEntries(boundSiteIcons(stores.icons));
  return JSON.stringify({ items: stores.items, totp: stores.totp, icons });
}

async function verifyStores(
  keyText: string,
  expected: AccountStores,
  storage: Storage,
  message: string,
): Promise<void> {
  const read = await readAccountStores(keyText, storage);
  if (JSON.stringify(read) !== expectedText(expected)) throw new Error(message);
}

export interface EnableRequest {
  deviceKey: string;
  password: string;
  email: string;
}

export interface EnableResult {
  recoveryCode: string;
  dataKey: string;
}

export async function enableAccountEncryption(
  { deviceKey, password, email }: EnableRequest,
  storage: Storage = globalThis.localStorage,
  session: string = pageSessionId(),
): Promise<EnableResult> {
  const tooShort = checkAccountPassword(password);
  if (tooShort) throw new Error(tooShort);
  if (readEncryptedLock(storage)) throw new Error(ALREADY_ENCRYPTED);
  const dataKey = newDataKey();
  const recoveryCode = newRecoveryCode();
  return runMigration(storage, dataKey, async () => {
    const before = await readAccountStores(deviceKey, storage);
    const snapshot = snapshotAccountKeys(storage);
    const lockText = storage.getItem(KEY_ACCOUNT_LOCK);
    const copyText = storage.getItem(KEY_ACCOUNT_PREMIGRATION);
    try {
      writePremigrationCopy(
        { version: 1, at: Date.now(), data: snapshot, session, unlocks: [] },
        storage,
      );
      // The record that switches the mode also owes the older daily backups their re-seal.
      await writeEncryptedLock("migrating", dataKey, password, recoveryCode, email, storage, true);
      await writeAccountStores(dataKey, before, storage);
      await verifyStores(dataKey, before, storage, ENABLE_CHECK_FAILED);
      await markLockReady(storage);
    } catch (cause) {
      restoreAccountKeys(snapshot, storage);
      putBackKey(storage, KEY_ACCOUNT_LOCK, lockText);
      putBackKey(storage, KEY_ACCOUNT_PREMIGRATION, copyText);
      notifyVaultChanged();
      throw new Error(ENABLE_FAILED, { cause });
    }
    return { recoveryCode, dataKey };
  });
}

async function listWithFallback<T>(
  open: (keyText: string) => { list(): Promise<T[]> },
  dataKey: string,
  deviceKey: string,
): Promise<T[]> {
  try {
    return await open(dataKey).list();
  } catch {
    return open(deviceKey).list();
  }
}

/** Finishes a migration left in phase `migrating`, whichever way it was going, under the data key. */
export async function resumeMigration(
  deviceKey: string,
  dataKey: string,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  if (lockPhase(storage) !== "migrating") return;
  await runMigration(storage, dataKey, async () => {
    const items = await listWithFallback(
      (key) => openAccountItemStore(key, storage),
      dataKey,
      deviceKey,
    );
    const totp = await listWithFallback((key) => openTotpStore(key, storage), dataKey, deviceKey);
    let icons = await readSiteIcons(dataKey, storage);
    if (Object.keys(icons).length === 0) icons = await readSiteIcons(deviceKey, storage);
    await writeAccountStores(dataKey, { items, totp, icons }, storage);
    await markLockReady(storage);
  });
}

export interface DisableRequest {
  deviceKey: string;
  password: string;
}

export async function disableAccountEncryption(
  { deviceKey, password }: DisableRequest,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const dataKey = await unlockWithPassword(password, storage);
  if (dataKey === null) throw new Error(WRONG_CURRENT_PASSWORD);
  await resumeMigration(deviceKey, dataKey, storage);
  await runMigration(storage, deviceKey, async () => {
    const stores = await readAccountStores(dataKey, storage);
    const snapshot = snapshotAccountKeys(storage);
    const lockText = storage.getItem(KEY_ACCOUNT_LOCK);
    await markLockMigrating(storage);
    try {
      await writeAccountStores(deviceKey, stores, storage);
      await verifyStores(deviceKey, stores, storage, DISABLE_CHECK_FAILED);
      await removeAccountLock(storage);
    } catch (cause) {
      restoreAccountKeys(snapshot, storage);
      // Local storage only: the mirror takes the record back with the next save.
      putBackKey(storage, KEY_ACCOUNT_LOCK, lockText);
      notifyVaultChanged();
      throw new Error(DISABLE_FAILED, { cause });
    }
  });
}
