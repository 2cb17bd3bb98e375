// The three account stores read and written as one, and their raw stored
// texts, which a failed migration puts back byte for byte.
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_SITE_ICONS,
  KEY_TOTP,
} from "../storage/storageKeys";
import { assertWritesOpen } from "../storage/writeGate";
import { accountItemFormat, openAccountItemStore } from "./accountItemStore";
import type { ListRecord } from "./listStore";
import { readSiteIcons, siteIconFormat, writeSiteIcons, type SiteIconCache } from "./siteIconCache";
import type { StoreFormat } from "./storeCodec";
import { openTotpStore, totpFormat, type TotpRecord } from "./totpStore";

export interface AccountStores {
  items: ListRecord[];
  totp: TotpRecord[];
  icons: SiteIconCache;
}

export const ACCOUNT_STORE_KEYS = [KEY_ACCOUNT_ITEMS, KEY_TOTP, KEY_SITE_ICONS] as const;

/** The envelope format of the account store kept under the key; undefined for any other key. */
export function accountStoreFormat(key: string): StoreFormat | undefined {
  // Looked up at the call: the stores' modules and the storage layer import each other.
  return [accountItemFormat, totpFormat, siteIconFormat].find(
    (format) => format.storageKey === key,
  );
}

/** The stored keys that make up the account area: its three stores and its lock record. */
export const ACCOUNT_AREA_KEYS: readonly string[] = [...ACCOUNT_STORE_KEYS, KEY_ACCOUNT_LOCK];

/** Each store key's stored text, or null when absent. */
export type AccountKeySnapshot = Record<string, string | null>;

/** Fails with the item or one-time-code store's read message; an unreadable icon map is empty. */
export async function readAccountStores(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<AccountStores> {
  const items = await openAccountItemStore(keyText, storage).list();
  const totp = await openTotpStore(keyText, storage).list();
  const icons = await readSiteIcons(keyText, storage);
  return { items, totp, icons };
}

function removeStoreKey(storage: Storage, key: string): void {
  assertWritesOpen();
  storage.removeItem(key);
}

/** Writes every store under the key text; an empty store loses its key. */
export async function writeAccountStores(
  keyText: string,
  stores: AccountStores,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  if (stores.items.length > 0)
    await openAccountItemStore(keyText, storage).replaceAll(stores.items);
  else removeStoreKey(storage, KEY_ACCOUNT_ITEMS);
  if (stores.totp.length > 0) await openTotpStore(keyText, storage).replaceAll(stores.totp);
  else removeStoreKey(storage, KEY_TOTP);
  if (Object.keys(stores.icons).length > 0) await writeSiteIcons(keyText, stores.icons, storage);
  else removeStoreKey(storage, KEY_SITE_ICONS);
}

/** Sets the key back to the text, or removes it for null; an unchanged key is not written. */
export function putBackKey(storage: Storage, key: string, text: string | null): void {
  if (storage.getItem(key) === text) return;
  if (text === null) storage.removeItem(key);
  else storage.setItem(key, text);
}

export function snapshotAccountKeys(
  storage: Storage = globalThis.localStorage,
): AccountKeySnapshot {
  return Object.fromEntries(ACCOUNT_STORE_KEYS.map((key) => [key, storage.getItem(key)]));
}

export function restoreAccountKeys(
  snapshot: AccountKeySnapshot,
  storage: Storage = globalThis.localStorage,
): void {
  for (const key of ACCOUNT_STORE_KEYS) putBackKey(storage, key, snapshot[key] ?? null);
}
