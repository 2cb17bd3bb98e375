// Whether a stored record is whole, judged by what it is: an encrypted record by
// opening it where its key is at hand, the lock record by its shape. The digest a
// mirror file carries proves the rest.
import { readDoorLock, readEncryptedLock } from "../crypto/accountLock";
import { deviceKeyOfRecord } from "../crypto/deviceKey";
import { accountStoreFormat } from "../crypto/accountStores";
import { parseEnvelope } from "../crypto/envelope";
import { readStoreValue } from "../crypto/storeCodec";
import { decryptVault } from "./vaultEnvelope";
import {
  KEY_ACCOUNT_ITEMS,
  KEY_ACCOUNT_LOCK,
  KEY_DEVICE_KEY,
  KEY_SITE_ICONS,
  KEY_TOTP,
  KEY_VAULT,
} from "../storage/storageKeys";

/** `unknown`: nothing at hand tells; the record may be whole. */
export type Proof = "opens" | "fails" | "unknown";

type Records = Readonly<Record<string, string | undefined>>;

/** The device key text a key record holds, or undefined when it does not open. */
export async function deviceKeyOf(record: string | undefined): Promise<string | undefined> {
  if (!record) return undefined;
  try {
    return await deviceKeyOfRecord(record);
  } catch {
    return undefined;
  }
}

/** Whether the vault record decrypts with the key text; a trial, not only a parse. */
export async function vaultOpensWith(
  vault: string | undefined,
  keyText: string | undefined,
): Promise<boolean> {
  if (!vault || !keyText) return false;
  try {
    await decryptVault(parseEnvelope(vault), keyText);
    return true;
  } catch {
    return false;
  }
}

/** A one-record storage, so the stores' own readers judge a text exactly as the stored one. */
function oneRecord(key: string, text: string): Storage {
  return { getItem: (asked: string) => (asked === key ? text : null) } as Storage;
}

const lockShape = (text: string) => oneRecord(KEY_ACCOUNT_LOCK, text);

/** The lock record is whole when it reads as one of the two lock forms. */
export function lockIsWhole(text: string): boolean {
  const storage = lockShape(text);
  return readEncryptedLock(storage) !== null || readDoorLock(storage) !== null;
}

/** The lock text read as a lock that encrypts the account stores, or null for any other text. */
const encryptingLockOf = (text: string | null | undefined) =>
  text === null || text === undefined ? null : readEncryptedLock(lockShape(text));

/** Whether the lock text encrypts the account stores (they then open only with the password). */
export function lockEncrypts(text: string | undefined): boolean {
  return encryptingLockOf(text) !== null;
}

/**
 * Whether the lock text seals the account stores and owes no copy its re-seal any more: from
 * then on no copy may hold a store that the device key alone opens.
 */
export function lockSealsEveryCopy(text: string | null | undefined): boolean {
  const lock = encryptingLockOf(text);
  return lock !== null && lock.resealOwed !== true;
}

/**
 * What opening tells of one record of a set of records (one side's, or a mix the start
 * weighs): the vault with the set's device key, an account store with that key while the set's
 * lock does not encrypt, the lock by its shape. Where the set's own key record does not open,
 * or its lock record is missing or damaged, `spare`'s is taken: both sides of one install hold
 * the same key, and a lost lock never stands where the other side holds a whole one.
 */
export async function proveRecord(key: string, records: Records, spare?: Records): Promise<Proof> {
  const value = records[key];
  const keyOfSet = async () =>
    (await deviceKeyOf(records[KEY_DEVICE_KEY])) ?? (await deviceKeyOf(spare?.[KEY_DEVICE_KEY]));
  const lockOfSet = () => {
    const own = records[KEY_ACCOUNT_LOCK];
    if (own !== undefined && lockIsWhole(own)) return own;
    const other = spare?.[KEY_ACCOUNT_LOCK];
    return other !== undefined && lockIsWhole(other) ? other : own;
  };
  if (value === undefined) return "unknown";
  if (key === KEY_ACCOUNT_LOCK) return lockIsWhole(value) ? "opens" : "fails";
  if (key === KEY_DEVICE_KEY) return (await deviceKeyOf(value)) ? "opens" : "unknown";
  if (key === KEY_VAULT) {
    const keyText = await keyOfSet();
    if (!keyText) return "unknown";
    return (await vaultOpensWith(value, keyText)) ? "opens" : "fails";
  }
  const format = accountStoreFormat(key);
  if (format === undefined || lockEncrypts(lockOfSet())) return "unknown";
  const keyText = await keyOfSet();
  if (!keyText) return "unknown";
  try {
    await readStoreValue(oneRecord(key, value), format, keyText);
    return "opens";
  } catch {
    return "fails";
  }
}

// The order records are weighed in: what opens the others first.
const KEYED_ORDER = [
  KEY_DEVICE_KEY,
  KEY_ACCOUNT_LOCK,
  KEY_VAULT,
  KEY_ACCOUNT_ITEMS,
  KEY_TOTP,
  KEY_SITE_ICONS,
];

/**
 * The proposed changes less those that would leave a record that opened as one that does not,
 * in the mix they would leave: the device key first, then the lock, then what they open.
 * `before` is what is stored; `changes` maps each key to its new text (undefined: removed).
 */
export async function keepWhatOpens(
  before: Readonly<Record<string, string>>,
  changes: Readonly<Record<string, string | undefined>>,
): Promise<Set<string>> {
  const kept = new Set(Object.keys(changes));
  const after: Record<string, string | undefined> = { ...before, ...changes };
  for (const key of KEYED_ORDER) {
    if (!kept.has(key)) continue;
    if ((await proveRecord(key, before)) !== "opens") continue;
    const proof = await proveRecord(key, after);
    if (proof === "opens") continue;
    // Under a lock that encrypts, the stores open with the password's key, which the start does
    // not hold: they come with that lock, or the lock would shut out what it seals.
    const sealedByLock =
      accountStoreFormat(key) !== undefined && lockEncrypts(after[KEY_ACCOUNT_LOCK]);
    if (proof === "unknown" && sealedByLock) continue;
    kept.delete(key);
    after[key] = before[key];
  }
  return kept;
}
