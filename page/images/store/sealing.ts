// The picture key and the AES-GCM seal of every picture record.
import { fromBase64, fromUtf8, randomBytes, toBase64, utf8 } from "../../crypto/base64";
import { IV_BYTES, PBKDF2_ITERATIONS } from "../../crypto/params";
import { unreadableImageText } from "./messages";
import {
  BLOB_STORE,
  META_STORE,
  SETTINGS_ID,
  type ImageFolder,
  type ImageMeta,
  type SaltRecord,
  type SealedImageRecord,
} from "./records";

type SealedStore = typeof META_STORE | typeof BLOB_STORE;

/** Derived on its own, not through the vault's key cache: it lives with its store object. */
export async function deriveImageKey(
  deviceKey: string,
  salt: Uint8Array<ArrayBuffer>,
): Promise<CryptoKey> {
  const material = await crypto.subtle.importKey("raw", utf8(deviceKey), "PBKDF2", false, [
    "deriveKey",
  ]);
  return crypto.subtle.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt, iterations: PBKDF2_ITERATIONS },
    material,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

/** Binds a seal to its store and id, so a record moved elsewhere does not open. */
export function imageAad(store: SealedStore, id: string): Uint8Array<ArrayBuffer> {
  return utf8("quillet-images:" + store + ":" + id);
}

async function seal(
  key: CryptoKey,
  store: SealedStore,
  id: string,
  plain: Uint8Array<ArrayBuffer>,
): Promise<{ iv: string; output: ArrayBuffer }> {
  const iv = randomBytes(IV_BYTES);
  const output = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, additionalData: imageAad(store, id) },
    key,
    plain,
  );
  return { iv: toBase64(iv), output };
}

export async function sealMeta(key: CryptoKey, meta: ImageMeta): Promise<SealedImageRecord> {
  const { iv, output } = await seal(key, META_STORE, meta.id, utf8(JSON.stringify(meta)));
  return { id: meta.id, iv, ciphertext: toBase64(new Uint8Array(output)) };
}

export async function sealFolders(
  key: CryptoKey,
  id: string,
  folders: readonly ImageFolder[],
): Promise<SealedImageRecord> {
  const { iv, output } = await seal(key, META_STORE, id, utf8(JSON.stringify({ folders })));
  return { id, iv, ciphertext: toBase64(new Uint8Array(output)) };
}

export async function sealBlob(
  key: CryptoKey,
  id: string,
  bytes: ArrayBuffer,
): Promise<SealedImageRecord> {
  const { iv, output } = await seal(key, BLOB_STORE, id, new Uint8Array(bytes));
  return { id, iv, ciphertext: output };
}

function cipherBytes(value: unknown): Uint8Array<ArrayBuffer> {
  if (typeof value === "string") return fromBase64(value);
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) {
    const copy = new Uint8Array(value.byteLength);
    copy.set(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
    return copy;
  }
  throw new Error("not a ciphertext");
}

/**
 * Opens one sealed record of `store`; anything that does not open (wrong key,
 * moved record, damaged bytes) fails with the unreadable message naming the id.
 */
export async function openImageRecord(
  key: CryptoKey,
  store: SealedStore,
  record: unknown,
): Promise<ArrayBuffer> {
  const id =
    typeof record === "object" &&
    record !== null &&
    typeof (record as { id?: unknown }).id === "string"
      ? (record as { id: string }).id
      : "";
  try {
    const { iv, ciphertext } = record as SealedImageRecord;
    return await crypto.subtle.decrypt(
      { name: "AES-GCM", iv: fromBase64(iv), additionalData: imageAad(store, id) },
      key,
      cipherBytes(ciphertext),
    );
  } catch {
    throw new Error(unreadableImageText(id));
  }
}

export async function openMeta(key: CryptoKey, record: unknown): Promise<ImageMeta> {
  const plain = await openImageRecord(key, META_STORE, record);
  try {
    const meta: unknown = JSON.parse(fromUtf8(plain));
    if (typeof meta !== "object" || meta === null || typeof (meta as ImageMeta).id !== "string") {
      throw new Error("not a picture record");
    }
    return meta as ImageMeta;
  } catch {
    throw new Error(unreadableImageText((record as SealedImageRecord).id));
  }
}

export async function openFolders(key: CryptoKey, record: unknown): Promise<ImageFolder[]> {
  const plain = await openImageRecord(key, META_STORE, record);
  try {
    const parsed = JSON.parse(fromUtf8(plain)) as { folders?: unknown };
    if (!Array.isArray(parsed.folders)) throw new Error("not a folder list");
    return parsed.folders as ImageFolder[];
  } catch {
    throw new Error(unreadableImageText((record as SealedImageRecord).id));
  }
}

/**
 * Whether pictures whose `meta` records these are (as a backup holds them: the salt record
 * beside the sealed ones) open with `deviceKey`: every sealed record is tried. False when there
 * is no salt record or no sealed record at all.
 */
export async function metaRecordsOpenWith(records: unknown[], deviceKey: string): Promise<boolean> {
  const byId = (id: string) =>
    records.find((record) => (record as { id?: unknown } | null)?.id === id);
  const salt = (byId(SETTINGS_ID) as Partial<SaltRecord> | undefined)?.salt;
  const sealed = records.filter((record) => record !== byId(SETTINGS_ID));
  if (typeof salt !== "string" || sealed.length === 0) return false;
  try {
    const key = await deriveImageKey(deviceKey, fromBase64(salt));
    for (const record of sealed) await openImageRecord(key, META_STORE, record);
    return true;
  } catch {
    return false;
  }
}
