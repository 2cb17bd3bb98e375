// Encryption of the main vault document and reading of the stored vault.
import { normalizeVault } from "./document";
import { KEY_VAULT } from "../storage/storageKeys";
import type { VaultData } from "./types";
import { fromBase64, fromUtf8, randomBytes, utf8View } from "../crypto/base64";
import { readDeviceKey } from "../crypto/deviceKey";
import { openBytes, parseEnvelope, sealBytes, type EncryptedEnvelope } from "../crypto/envelope";
import { SALT_BYTES } from "../crypto/params";

/**
 * Encrypts the document as given (callers pass a normalised one) under the
 * secret, with the stored salt when one is given, else a fresh one.
 */
export async function encryptVault(
  data: VaultData,
  secret: string,
  storedSalt?: string,
): Promise<EncryptedEnvelope> {
  const salt = storedSalt ? fromBase64(storedSalt) : randomBytes(SALT_BYTES);
  const envelope = await sealBytes(utf8View(JSON.stringify(data)), secret, salt);
  return { ...envelope, updatedAt: Date.now() };
}

const CIPHERTEXT_SLOT = '"ciphertext":""';

/**
 * The stored text of a sealed envelope, equal to `JSON.stringify` of it. The
 * ciphertext is base64, which JSON never escapes, so it is spliced in rather
 * than scanned and copied a second time by the serialiser.
 */
function sealedEnvelopeText(envelope: EncryptedEnvelope): string {
  const frame = JSON.stringify({ ...envelope, ciphertext: "" });
  // The first match is the key: a string value cannot hold an unescaped quote.
  const at = frame.indexOf(CIPHERTEXT_SLOT) + CIPHERTEXT_SLOT.length - 1;
  return frame.slice(0, at) + envelope.ciphertext + frame.slice(at);
}

/** `encryptVault` as the text to store. */
export async function sealVaultText(
  data: VaultData,
  secret: string,
  storedSalt?: string,
): Promise<string> {
  return sealedEnvelopeText(await encryptVault(data, secret, storedSalt));
}

/** Fails as a whole when the key or the data does not authenticate or parse. */
export async function decryptVault(
  envelope: EncryptedEnvelope,
  secret: string,
): Promise<VaultData> {
  const plaintext = await openBytes(envelope, secret);
  return normalizeVault(JSON.parse(fromUtf8(plaintext)));
}

export interface StoredVault {
  data: VaultData;
  deviceKey: string;
}

export async function readVault(storage: Storage = globalThis.localStorage): Promise<StoredVault> {
  const stored = storage.getItem(KEY_VAULT);
  if (!stored) throw new Error("Local vault is unavailable");
  const deviceKey = await readDeviceKey(storage);
  if (!deviceKey) throw new Error("Local vault is unavailable");
  const data = await decryptVault(parseEnvelope(stored), deviceKey);
  return { data, deviceKey };
}
