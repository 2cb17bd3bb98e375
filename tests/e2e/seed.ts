// The encrypted vault a page starts with, stored before any page script runs.
import { newDeviceKey } from "../../page/crypto/deviceKey";
import { encryptVault } from "../../page/vault/vaultEnvelope";
import { KEY_DEVICE_KEY, KEY_VAULT } from "../../page/storage/storageKeys";
import type { VaultData } from "../../page/vault/types";

export interface Seed {
  deviceKey: string;
  /** The stored text of the encrypted vault. */
  vault: string;
}

/** The vault encrypted under a new device key. */
export async function sealSeed(data: VaultData): Promise<Seed> {
  const deviceKey = newDeviceKey();
  return { deviceKey, vault: JSON.stringify(await encryptVault(data, deviceKey)) };
}

interface StoredSeed extends Seed {
  keys: { vault: string; deviceKey: string };
  storage: Record<string, string>;
}

// Runs in the page, so it may use nothing from this module.
function storeSeed(value: StoredSeed) {
  if (localStorage.getItem(value.keys.vault) === null) {
    localStorage.setItem(value.keys.deviceKey, value.deviceKey);
    localStorage.setItem(value.keys.vault, value.vault);
    for (const [key, text] of Object.entries(value.storage)) localStorage.setItem(key, text);
  }
}

/**
 * An init script storing the seed (and `storage`'s other keys) once per
 * context; later loads keep what the page saved.
 */
export function seedScript(seed: Seed, storage: Record<string, string> = {}): { content: string } {
  const value: StoredSeed = {
    deviceKey: seed.deviceKey,
    vault: seed.vault,
    keys: { vault: KEY_VAULT, deviceKey: KEY_DEVICE_KEY },
    storage,
  };
  return { content: `(${storeSeed.toString()})(${JSON.stringify(value)});` };
}
