// Writer of the user's own compression-service key: stored wrapped, and set
// only once the wrapping has succeeded.
import { wrapText } from "../crypto/wrappedText";
import { KEY_TINIFY_KEY } from "../vault/storageKeys";

export async function writeCompressionKey(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<void> {
  const record = await wrapText(keyText.trim(), KEY_TINIFY_KEY);
  storage.setItem(KEY_TINIFY_KEY, record);
}
