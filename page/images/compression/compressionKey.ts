// The user's own compression-service key, kept wrapped under the page's wrapping key.
import { isWrappedText, unwrapText, wrapText } from "../../crypto/wrappedText";
import { KEY_TINIFY_KEY } from "../../storage/storageKeys";
import { setItemMirrored } from "../../storage/mirroredWrite";

/**
 * The own key, or "" when none is set or the stored one cannot be opened (that value is left
 * as it is). A plain key of the earlier form is used and rewritten wrapped once.
 */
export async function userCompressionKey(
  storage: Storage = globalThis.localStorage,
): Promise<string> {
  const stored = storage.getItem(KEY_TINIFY_KEY);
  if (stored === null || stored === "") return "";
  if (isWrappedText(stored)) {
    try {
      return (await unwrapText(stored, KEY_TINIFY_KEY)).trim();
    } catch {
      return "";
    }
  }
  const plain = stored.trim();
  try {
    await writeCompressionKey(plain, storage);
  } catch {
    // The plain form keeps working until a later rewrite succeeds.
  }
  return plain;
}

/** The stored form of the trimmed key: wrapped, or null (no key) when it is empty. */
export async function compressionKeyRecord(keyText: string): Promise<string | null> {
  const key = keyText.trim();
  return key === "" ? null : wrapText(key, KEY_TINIFY_KEY);
}

/** Stores the trimmed key wrapped (only once the wrapping worked), or removes it when empty. */
export async function writeCompressionKey(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const record = await compressionKeyRecord(keyText);
  if (record === null) storage.removeItem(KEY_TINIFY_KEY);
  else storage.setItem(KEY_TINIFY_KEY, record);
}

/** The user's own save: as `writeCompressionKey`, confirmed once the shell's mirror holds it. */
export async function saveCompressionKey(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  await setItemMirrored(storage, KEY_TINIFY_KEY, await compressionKeyRecord(keyText));
}
