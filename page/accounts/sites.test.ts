import { describe, expect, it } from "vitest";
import {
  catalogByName,
  hashColor,
  isValidSiteUrl,
  paymentSite,
  recognizeSite,
  registrableDomainOf,
  siteCatalog,
  siteHostOf,
  withScheme,
  type SiteClues,
} from "./sites";

describe("site recognition", () => {
  const cases: Array<[string, SiteClues, { key: string; name: string; letter?: string }]> = [
    [
      "a subdomain of a catalogue domain",
      { url: "https://sellercentral.amazon.co.uk/x" },
      { key: "amazon", name: "Amazon" },
    ],
    ["a bare host read as https", { url: "mail.google.com" }, { key: "google", name: "Google" }],
    [
      "four labels under co.uk",
      { url: "shop.eu.acme.co.uk" },
      { key: "acme.co.uk", name: "acme.co.uk", letter: "A" },
    ],
    [
      "an unknown host",
      { url: "http://www.portal.example.org:8080/" },
      { key: "example.org", name: "example.org" },
    ],
    [
      "an IPv4 host is its own site",
      { url: "http://192.168.1.1/admin" },
      { key: "192.168.1.1", name: "192.168.1.1" },
    ],
    [
      "a name with a catalogue alias and Chinese words",
      { name: "Amazon 美国站" },
      { key: "amazon", name: "Amazon" },
    ],
    ["a Chinese alias", { name: "亚马逊欧洲" }, { key: "amazon", name: "Amazon" }],
    [
      "an alias followed by a letter is not the service",
      { name: "Upsilon" },
      { key: "name:upsilon", name: "Upsilon" },
    ],
    ["a name's first word", { name: "Acme-Shop" }, { key: "name:acme", name: "Acme", letter: "A" }],
    [
      "a Chinese name word",
      { name: "义乌｜工厂" },
      { key: "name:义乌", name: "义乌", letter: "义" },
    ],
    [
      "issuer found in the catalogue",
      { issuer: "GitHub", name: "me" },
      { key: "github", name: "GitHub" },
    ],
    [
      "issuer wins over the name",
      { issuer: "Acme Inc", name: "PayPal" },
      { key: "paypal", name: "PayPal" },
    ],
    [
      "nothing given",
      { url: "", issuer: " ", name: "" },
      { key: "other", name: "其他", letter: "·" },
    ],
    [
      "a key with the longer of two prefixes",
      { apiKey: "sk-ant-api03-abc", name: "x" },
      { key: "anthropic", name: "Anthropic" },
    ],
    [
      "a key with only the shorter prefix",
      { apiKey: " sk-proj-abc " },
      { key: "openai", name: "OpenAI" },
    ],
    [
      "an unknown key falls back to the URL",
      { apiKey: "zz_123", url: "api.stripe.com" },
      { key: "stripe", name: "Stripe" },
    ],
    [
      "a non-web scheme has no host",
      { url: "ftp://files.dropbox.com", name: "Files" },
      { key: "name:files", name: "Files" },
    ],
  ];
  it.each(cases)("%s", (_, clues, expected) => {
    expect(recognizeSite(clues)).toMatchObject(expected);
  });

  it("colours a name site by its lower-case word", () => {
    expect(recognizeSite({ name: "ACME x" }).color).toBe(hashColor("acme"));
    expect(hashColor("")).toBe("hsl(0 45% 42%)");
    expect(hashColor("ab")).toBe("hsl(225 45% 42%)");
    // Long texts wrap at 2^32 exactly, without losing precision.
    const long = "亚马逊 example.co.uk ".repeat(8);
    let h = 0n;
    for (const char of long) h = (h * 31n + BigInt(char.codePointAt(0)!)) % 2n ** 32n;
    expect(hashColor(long)).toBe(`hsl(${h % 360n} 45% 42%)`);
  });
});

describe("host helpers", () => {
  it.each([
    [" example.com ", "https://example.com"],
    ["HTTP://example.com", "HTTP://example.com"],
    ["git+ssh://host", "git+ssh://host"],
    ["", ""],
    ["mailto:a@b.c", "https://mailto:a@b.c"],
  ])("withScheme(%j) = %j", (text, expected) => {
    expect(withScheme(text)).toBe(expected);
  });

  it.each([
    ["https://WWW.Example.COM/path", "example.com"],
    ["bücher.de", "xn--bcher-kva.de"],
    ["javascript:alert(1)", ""],
    ["https://", ""],
    ["", ""],
  ])("siteHostOf(%j) = %j", (text, expected) => {
    expect(siteHostOf(text)).toBe(expected);
  });

  it.each([
    ["example.com", true],
    ["localhost", false],
    ["http://[::1]/", false],
    ["https://a_b.com", false],
  ])("isValidSiteUrl(%j) = %s", (text, expected) => {
    expect(isValidSiteUrl(text)).toBe(expected);
  });

  it.each([
    ["example.com", "example.com"],
    ["com", "com"],
    ["a.b.example.com", "example.com"],
    ["a.example.com.cn", "example.com.cn"],
    ["10.0.1.1", "10.0.1.1"],
  ])("registrableDomainOf(%j) = %j", (host, expected) => {
    expect(registrableDomainOf(host)).toBe(expected);
  });
});

describe("payment site", () => {
  it.each([
    ["paypal", "Anything", "paypal"],
    ["wise", "", "wise"],
    ["bank", "HSBC 美元", "payment"],
    ["bank", "", "payment"],
    ["cnwallet", "支付宝 个人", "alipay"],
  ])("kind %s named %j goes under %s", (kind, name, key) => {
    expect(paymentSite(kind, name).key).toBe(key);
  });
});

describe("catalogue", () => {
  it("holds 35 rows with distinct keys, and no domain or alias in two rows", () => {
    expect(siteCatalog).toHaveLength(35);
    const keys = siteCatalog.map((row) => row.key);
    expect(new Set(keys).size).toBe(35);
    const domains = siteCatalog.flatMap((row) => row.domains);
    expect(new Set(domains).size).toBe(domains.length);
    const aliases = siteCatalog.flatMap((row) => row.names);
    expect(new Set(aliases).size).toBe(aliases.length);
  });

  it("has plausible domains, lower-case aliases and 3 to 11 character key prefixes", () => {
    for (const row of siteCatalog) {
      expect(row.domains.length).toBeGreaterThanOrEqual(1);
      expect(row.domains.length).toBeLessThanOrEqual(7);
      for (const domain of row.domains) expect(isValidSiteUrl(domain), domain).toBe(true);
      for (const alias of row.names) {
        expect(alias).toBe(alias.toLowerCase());
        expect(catalogByName(alias)?.key).toBe(row.key);
      }
      for (const prefix of row.apiPrefixes ?? []) {
        expect(prefix.length, prefix).toBeGreaterThanOrEqual(3);
        expect(prefix.length, prefix).toBeLessThanOrEqual(11);
      }
    }
  });
});
