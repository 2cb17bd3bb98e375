import { describe, expect, it } from "vitest";
import {
  RFC6238_LINKS,
  RFC6238_SHA1_SECRET,
  RFC6238_TABLE,
} from "../../../tests/fixtures/totp-vectors";
import { decodeBase32, isBase32Secret, normalizeBase32 } from "./base32";
import { splitCode, totpCode, totpSecondsLeft } from "./code";
import { parseTotpInput, type ParsedTotp } from "./parse";

describe("RFC 6238 test vectors", () => {
  it.each(RFC6238_TABLE)("T = %i", async (seconds, sha1, sha256, sha512) => {
    const codes = await Promise.all(
      RFC6238_LINKS.map((link) => totpCode(parseTotpInput(link, ""), seconds * 1000)),
    );
    expect(codes).toEqual([sha1, sha256, sha512]);
  });

  it("gives the last six or seven digits at fewer digits, halved for display", async () => {
    const account = parseTotpInput(RFC6238_SHA1_SECRET, "");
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
