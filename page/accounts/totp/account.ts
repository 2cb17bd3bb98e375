import type { TotpRecord } from "../../crypto/totpStore";

export type TotpAlgorithm = "SHA1" | "SHA256" | "SHA512";

/** One record of the one-time-code store. */
export interface TotpAccount extends TotpRecord {
  issuer: string;
  name: string;
  /** Normalised base32. */
  secret: string;
  digits: number;
  period: number;
  algorithm: TotpAlgorithm;
  createdAt: number;
  pinned?: boolean;
  lastUsedAt?: number;
  trashedAt?: number;
}

export function totpLabel(account: Pick<TotpAccount, "issuer" | "name">): string {
  return account.issuer || account.name || "未命名账号";
}
