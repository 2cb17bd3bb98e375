import { clipName } from "../names";
import type { TotpAlgorithm } from "./account";
import { isBase32Secret, normalizeBase32 } from "./base32";

export interface ParsedTotp {
  issuer: string;
  name: string;
  secret: string;
  digits: number;
  period: number;
  algorithm: TotpAlgorithm;
}

const ALGORITHMS: readonly string[] = ["SHA1", "SHA256", "SHA512"];

/** Reads a pasted base32 secret or otpauth://totp link; throws with the message to show. */
export function parseTotpInput(text: string, fallbackName: string): ParsedTotp {
  const trimmed = text.trim();
  if (trimmed === "") throw new Error("请粘贴密钥或 otpauth:// 链接");
  if (!/^otpauth:/i.test(trimmed)) {
    if (!isBase32Secret(trimmed)) {
      throw new Error("密钥不对：只能有字母 A-Z 和数字 2-7，至少 16 位");
    }
    return {
      issuer: "",
      name: clipName(fallbackName),
      secret: normalizeBase32(trimmed),
      digits: 6,
      period: 30,
      algorithm: "SHA1",
    };
  }
  return parseLink(trimmed, fallbackName);
}

function parseLink(text: string, fallbackName: string): ParsedTotp {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new Error("链接格式不对");
  }
  if (url.host.toLowerCase() !== "totp") throw new Error("只支持基于时间的验证码（totp）");
  const params = url.searchParams;
  const secret = normalizeBase32(params.get("secret") ?? "");
  if (!isBase32Secret(secret)) throw new Error("链接里的密钥不对");
  let label: string;
  try {
    label = decodeURIComponent(url.pathname.replace(/^\/+/, ""));
  } catch {
    throw new Error("链接格式不对");
  }
  const colon = label.indexOf(":");
  const labelIssuer = colon < 0 ? "" : label.slice(0, colon);
  const labelName = colon < 0 ? label : label.slice(colon + 1);
  const algorithm = (params.get("algorithm") ?? "SHA1").toUpperCase();
  if (!ALGORITHMS.includes(algorithm)) throw new Error("不支持这种算法");
  const digits = Number(params.get("digits") ?? "6");
  if (digits !== 6 && digits !== 7 && digits !== 8) throw new Error("不支持这个位数");
  const period = Number(params.get("period") ?? "30");
  if (!Number.isInteger(period) || period < 10 || period > 120) {
    throw new Error("不支持这个刷新间隔");
  }
  return {
    issuer: clipName(params.get("issuer") ?? "") || clipName(labelIssuer),
    name: clipName(labelName) || clipName(fallbackName),
    secret,
    digits,
    period,
    algorithm: algorithm as TotpAlgorithm,
  };
}
