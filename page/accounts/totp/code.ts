import type { TotpAccount } from "./account";
import { decodeBase32 } from "./base32";

const HASHES = { SHA1: "SHA-1", SHA256: "SHA-256", SHA512: "SHA-512" } as const;

export function totpCounter(period: number, time: number): number {
  return Math.floor(time / 1000 / period);
}

/** The code at a time in milliseconds (RFC 6238, RFC 4226 truncation). */
export async function totpCode(
  account: Pick<TotpAccount, "secret" | "digits" | "period" | "algorithm">,
  time: number,
): Promise<string> {
  const counter = new ArrayBuffer(8);
  new DataView(counter).setBigUint64(0, BigInt(totpCounter(account.period, time)));
  const key = await crypto.subtle.importKey(
    "raw",
    decodeBase32(account.secret),
    { name: "HMAC", hash: HASHES[account.algorithm] },
    false,
    ["sign"],
  );
  const mac = new DataView(await crypto.subtle.sign("HMAC", key, counter));
  const offset = mac.getUint8(mac.byteLength - 1) & 0x0f;
  const value = mac.getUint32(offset) & 0x7fffffff;
  return String(value % 10 ** account.digits).padStart(account.digits, "0");
}

/** Seconds until the next code: 1 to period. */
export function totpSecondsLeft(period: number, time: number): number {
  return period - (Math.floor(time / 1000) % period);
}

/** The code as two halves; the first takes the larger half. */
export function splitCode(code: string): string {
  const cut = Math.ceil(code.length / 2);
  return code.slice(0, cut) + " " + code.slice(cut);
}
