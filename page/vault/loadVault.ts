// Opening the stored vault when the page starts, creating key and vault on the first run.
import { desktopBridge, type QuilletDesktop } from "../bridge/desktop";
import {
  holdDeviceKeyForRun,
  newDeviceKey,
  readDeviceKey,
  writeDeviceKey,
} from "../crypto/deviceKey";
import { parseEnvelope } from "../crypto/envelope";
import { decryptVault, encryptVault, readVault } from "./vaultEnvelope";
import { buildVault } from "./document";
import { saveMessages } from "./saveMessages";
import { KEY_DEVICE_KEY, KEY_VAULT } from "../storage/storageKeys";
import { storageMirror } from "./storageMirror";
import type { VaultData } from "./types";
import { assertWritesOpen } from "../storage/writeGate";

export type OpenedVault =
  | { ok: true; data: VaultData; deviceKey: string; firstRun: boolean }
  | { ok: false; error: string };

/** Whether daily backups exist, so that an empty storage is lost data rather than a first run. */
export type HasDailyBackups = () => Promise<boolean>;
/** The device key text the newest daily backup carries, if any. */
export type DailyDeviceKey = () => Promise<string | undefined>;

/**
 * With the key record lost, or its wrapping key gone for good, the stored vault can only open
 * with the key text the newest daily backup carries, when it is the same install's key. It is
 * then stored again (under a new wrapping key), so the newest data comes back rather than the
 * backup's. Where no wrapping key can be stored (IndexedDB's key database does not open), the
 * vault opens all the same and the key is held for the run: the stored record stays as it was,
 * and the next start opens with the daily backup's key again.
 */
async function openWithDailyKey(
  storage: Storage,
  dailyDeviceKey: DailyDeviceKey | undefined,
): Promise<OpenedVault | undefined> {
  if (!dailyDeviceKey) return undefined;
  try {
    const key = await dailyDeviceKey();
    const stored = storage.getItem(KEY_VAULT);
    if (!key || !stored) return undefined;
    const data = await decryptVault(parseEnvelope(stored), key);
    try {
      await writeDeviceKey(key, storage);
    } catch {
      holdDeviceKeyForRun(key, storage);
    }
    return { ok: true, data, deviceKey: key, firstRun: false };
  } catch {
    return undefined;
  }
}

/** Stores a new empty vault under the stored device key, or a new one when there is none. */
export async function createFirstVault(
  storage: Storage,
  bridge: QuilletDesktop | undefined,
): Promise<OpenedVault> {
  const deviceKey = (await readDeviceKey(storage)) ?? newDeviceKey();
  const data = buildVault([], undefined, 1);
  const envelope = await encryptVault(data, deviceKey);
  // The key goes first: a vault must never be stored without the key that opens it.
  await writeDeviceKey(deviceKey, storage);
  assertWritesOpen();
  storage.setItem(KEY_VAULT, JSON.stringify(envelope));
  // Nothing is lost when this fails: the next start finds local storage newer and writes it.
  await storageMirror(storage, bridge)
    ?.commit()
    .catch(() => {});
  return { ok: true, data, deviceKey, firstRun: true };
}

/**
 * Opens the vault. Failures come back as the start-up error text and leave
 * everything stored as it was.
 */
export async function openVaultAtStart(
  storage: Storage,
  bridge: QuilletDesktop | undefined = desktopBridge(),
  hasDailyBackups?: HasDailyBackups,
  dailyDeviceKey?: DailyDeviceKey,
): Promise<OpenedVault> {
  try {
    if (!storage.getItem(KEY_VAULT)) {
      // Backups on disk mean this install had data: nothing is created (no device key either)
      // until the user chose between a restore and an empty vault.
      if (hasDailyBackups && (await hasDailyBackups().catch(() => false))) {
        return { ok: false, error: saveMessages.startupMissing };
      }
      return await createFirstVault(storage, bridge);
    }
    if (!storage.getItem(KEY_DEVICE_KEY)) {
      return (
        (await openWithDailyKey(storage, dailyDeviceKey)) ?? {
          ok: false,
          error: saveMessages.startupUnavailable,
        }
      );
    }
  } catch {
    return { ok: false, error: saveMessages.startupUnavailable };
  }
  try {
    const { data, deviceKey } = await readVault(storage);
    return { ok: true, data, deviceKey, firstRun: false };
  } catch {
    // A key record whose wrapping key is gone, or that is damaged itself, leaves the daily
    // backup's key; a vault that does not open with that either stays unreadable.
    const rescued = await openWithDailyKey(storage, dailyDeviceKey);
    return rescued ?? { ok: false, error: saveMessages.startupUnreadable };
  }
}
