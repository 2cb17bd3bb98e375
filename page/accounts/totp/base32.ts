const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

export function normalizeBase32(text: string): string {
  return text
    .replace(/[\s-]+/g, "")
    .replace(/=+$/, "")
    .toUpperCase();
}

export function isBase32Secret(text: string): boolean {
  return /^[A-Z2-7]{16,}$/.test(normalizeBase32(text));
}

/** RFC 4648 base32; leftover bits at the end are dropped. */
export function decodeBase32(text: string): Uint8Array<ArrayBuffer> {
  const normalized = normalizeBase32(text);
  const bytes = new Uint8Array(Math.floor((normalized.length * 5) / 8));
  let buffer = 0;
  let bits = 0;
  let length = 0;
  for (const char of normalized) {
    const value = ALPHABET.indexOf(char);
    if (value < 0) throw new Error("密钥格式不对");
    buffer = ((buffer << 5) | value) & 0xfff;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes[length++] = (buffer >> bits) & 0xff;
    }
  }
  return bytes;
}
