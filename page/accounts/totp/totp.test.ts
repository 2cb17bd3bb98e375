import { describe, expect, it } from "vitest";
import { decodeBase32, isBase32Secret, normalizeBase32 } from "./base32";
import { splitCode, totpCode, totpSecondsLeft } from "./code";
import { parseTotpInput, type ParsedTotp } from "./parse";

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
function base32Of(text: string): string {
  let bits = "";
  for (const byte of new TextEncoder().encode(text)) bits += byte.toString(2).padStart(8, "0");
  let out = "";
  for (let i = 0; i < bits.length; i += 5)
    out += ALPHABET[parseInt(bits.slice(i, i + 5).padEnd(5, "0"), 2)];
  return out;
}

const seed = (length: number) => "1234567890".repeat(7).slice(0, length);

describe("RFC 6238 test vectors", () => {
  const links = {
    SHA1: `otpauth://totp/RFC:test?secret=${base32Of(seed(20))}&digits=8`,
    SHA256: `otpauth://totp/RFC:test?secret=${base32Of(seed(32))}&digits=8&algorithm=SHA256`,
    SHA512: `otpauth://totp/RFC:test?secret=${base32Of(seed(64))}&digits=8&algorithm=SHA512`,
  };
  const table: Array<[number, string, string, string]> = [
    [59, "94287082", "46119246", "90693936"],
    [1111111109, "07081804", "68084774", "25091201"],
    [1111111111, "14050471", "67062674", "99943326"],
    [1234567890, "89005924", "91819424", "93441116"],
    [2000000000, "69279037", "90698825", "38618901"],
    [20000000000, "65353130", "77737706", "47863826"],
  ];
  it.each(table)("T = %i", async (seconds, sha1, sha256, sha512) => {
    const codes = await Promise.all(
      [links.SHA1, links.SHA256, links.SHA512].map((link) =>
        totpCode(parseTotpInput(link, ""), seconds * 1000),
      ),
    );
    expect(codes).toEqual([sha1, sha256, sha512]);
  });

  it("gives the last six or seven digits at fewer digits, halved for display", async () => {
    const account = parseTotpInput(base32Of(seed(20)), "");
    expect(await totpCode(account, 59_000)).toBe("287082");
    expect(splitCode(await totpCode({ ...account, digits: 7 }, 59_999))).toBe("4287 082");
    expect(splitCode("287082")).toBe("287 082");
  });
});

describe("base32", () => {
  it("normalises pasted secrets", () => {
    expect(normalizeBase32(" jbsw y3dp-ehpk\t3pxp== ")).toBe("JBSWY3DPEHPK3PXP");
    expect(isBase32Secret("jbsw y3dp-ehpk 3pxp")).toBe(true);
    expect(isBase32Secret("JBSWY3DPEHPK3PX")).toBe(false);
    expect(isBase32Secret("JBSWY3DPEHPK3PX1")).toBe(false);
  });

  it("decodes RFC 4648 text and drops leftover bits", () => {
    expect(new TextDecoder().decode(decodeBase32("MZXW6YTBOI======"))).toBe("foobar");
    expect([...decodeBase32("MZXW6YQ")]).toEqual([...new TextEncoder().encode("foob")]);
    expect(() => decodeBase32("MZXW1")).toThrow("密钥格式不对");
  });
});

describe("parseTotpInput", () => {
  const SECRET = "JBSWY3DPEHPK3PXP";
  const ok: Array<[string, string, string, Partial<ParsedTotp>]> = [
    [
      "a bare secret with spaces, hyphens and padding",
      "jbsw y3dp-ehpk 3pxp==",
      "  My   mail ",
      {
        issuer: "",
        name: "My mail",
        secret: SECRET,
        digits: 6,
        period: 30,
        algorithm: "SHA1",
      },
    ],
    [
      "issuer parameter over the label's",
      `otpauth://totp/ACME:alice?secret=${SECRET}&issuer=Acme%20Inc`,
      "x",
      {
        issuer: "Acme Inc",
        name: "alice",
      },
    ],
    [
      "the label's issuer",
      `otpauth://totp/ACME:alice?secret=${SECRET}`,
      "",
      { issuer: "ACME", name: "alice" },
    ],
    [
      "an encoded label",
      `otpauth://totp/ACME%3A%20Bob%20B?secret=${SECRET}`,
      "",
      { issuer: "ACME", name: "Bob B" },
    ],
    [
      "upper-case host and scheme",
      `OTPAUTH://TOTP/alice?secret=${SECRET}`,
      "",
      { issuer: "", name: "alice" },
    ],
    [
      "no label takes the fallback name",
      `otpauth://totp/?secret=${SECRET}`,
      "备用",
      { name: "备用" },
    ],
    [
      "digits 8, period 60, sha256",
      `otpauth://totp/a?secret=${SECRET}&digits=8&period=60&algorithm=sha256`,
      "",
      {
        digits: 8,
        period: 60,
        algorithm: "SHA256",
      },
    ],
  ];
  it.each(ok)("accepts %s", (_, text, fallback, expected) => {
    expect(parseTotpInput(text, fallback)).toMatchObject(expected);
  });

  const refused: Array<[string, string]> = [
    ["  ", "请粘贴密钥或 otpauth:// 链接"],
    ["JBSWY3DPEHPK3PX", "密钥不对：只能有字母 A-Z 和数字 2-7，至少 16 位"],
    ["JBSWY3DPEHPK3PX8", "密钥不对：只能有字母 A-Z 和数字 2-7，至少 16 位"],
    ["otpauth://totp:99999/a?secret=" + SECRET, "链接格式不对"],
    ["otpauth://totp/ACME:%E0%A4%A?secret=" + SECRET, "链接格式不对"],
    ["otpauth://hotp/a?secret=" + SECRET + "&counter=1", "只支持基于时间的验证码（totp）"],
    ["otpauth://totp/a", "链接里的密钥不对"],
    ["otpauth://totp/a?secret=ABC", "链接里的密钥不对"],
    ["otpauth://totp/a?secret=" + SECRET + "&algorithm=MD5", "不支持这种算法"],
    ["otpauth://totp/a?secret=" + SECRET + "&digits=9", "不支持这个位数"],
    ["otpauth://totp/a?secret=" + SECRET + "&period=30.5", "不支持这个刷新间隔"],
    ["otpauth://totp/a?secret=" + SECRET + "&period=5", "不支持这个刷新间隔"],
    ["otpauth://totp/a?secret=" + SECRET + "&period=121", "不支持这个刷新间隔"],
  ];
  it.each(refused)("refuses %j", (text, message) => {
    expect(() => parseTotpInput(text, "")).toThrow(message);
  });
});

describe("totpSecondsLeft", () => {
  it.each([
    [30, 0, 30],
    [30, 29_900, 1],
    [30, 30_000, 30],
    [60, 59_000 + 60_000 * 5, 1],
  ])("period %i at %i ms leaves %i", (period, time, left) => {
    expect(totpSecondsLeft(period, time)).toBe(left);
  });
});
