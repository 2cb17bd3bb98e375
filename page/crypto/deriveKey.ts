// PBKDF2-SHA-256 key derivation behind a small LRU cache of key promises, so
// that repeated saves with a kept salt cost one AES-GCM operation each.
import { toHex, utf8 } from "./base64";

const CACHE_LIMIT = 16;
const cache = new Map<string, Promise<CryptoKey>>();

/**
 * Derives without the cache: for keys that must not stay in memory past their
 * use, such as a backup file's password key.
 */
export async function deriveAesGcmKey(
  secret: string,
  salt: Uint8Array<ArrayBuffer>,
  iterations: number,
): Promise<CryptoKey> {
  const material = await crypto.subtle.importKey("raw", utf8(secret), "PBKDF2", false, [
    "deriveKey",
  ]);
  return crypto.subtle.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt, iterations },
    material,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

export function deriveKey(
  secret: string,
  salt: Uint8Array<ArrayBuffer>,
  iterations: number,
): Promise<CryptoKey> {
  const cacheKey = `${iterations}:${toHex(salt)}:${secret}`;
  const hit = cache.get(cacheKey);
  if (hit) {
    cache.delete(cacheKey);
    cache.set(cacheKey, hit);
    return hit;
  }
  // Copy the salt: the caller may reuse its buffer while the derivation runs.
  const pending = deriveAesGcmKey(secret, salt.slice(), iterations);
  cache.set(cacheKey, pending);
  pending.catch(() => {
    if (cache.get(cacheKey) === pending) cache.delete(cacheKey);
  });
  while (cache.size > CACHE_LIMIT) {
    const oldest = cache.keys().next().value;
    if (oldest === undefined) break;
    cache.delete(oldest);
  }
  return pending;
}
