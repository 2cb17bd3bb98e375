// The catalogue of well-known services and the recognition of the site an entry belongs to.
import type { PaymentKind, SiteCatalogEntry, SiteInfo } from "./types";

/** A catalogue row: key, name, colour, letter, names, domains and API key prefixes. */
type CatalogRow = [string, string, string, string, string[], string[], string[]?];

const catalogRows: readonly CatalogRow[] = [
  [
    "amazon",
    "Amazon",
    "#ff9900",
    "a",
    ["amazon", "亚马逊", "亞馬遜"],
    [
      "amazon.com",
      "amazon.co.uk",
      "amazon.de",
      "amazon.co.jp",
      "amazon.ca",
      "amazon.cn",
      "amzn.to",
    ],
  ],
  [
    "shopify",
    "Shopify",
    "#5a863e",
    "S",
    ["shopify"],
    ["shopify.com", "myshopify.com"],
    ["shpat_", "shpca_", "shppa_", "shpss_"],
  ],
  ["paypal", "PayPal", "#003087", "P", ["paypal"], ["paypal.com", "paypal.me"]],
  ["wise", "Wise", "#2f7d32", "W", ["wise", "transferwise"], ["wise.com", "transferwise.com"]],
  [
    "google",
    "Google",
    "#4285f4",
    "G",
    ["google", "gmail", "谷歌", "骨骼"],
    ["google.com", "gmail.com", "google.com.hk", "google.co.uk", "googleapis.com"],
    ["AIza", "GOCSPX-"],
  ],
  [
    "alibaba",
    "阿里巴巴",
    "#ff6a00",
    "阿",
    ["alibaba", "阿里", "阿里巴巴", "阿里国际站", "阿里國際站", "aliexpress"],
    ["alibaba.com", "1688.com", "aliexpress.com", "aliyun.com", "alibabacloud.com"],
  ],
  ["dhl", "DHL", "#d40511", "D", ["dhl"], ["dhl.com"]],
  ["fedex", "FedEx", "#4d148c", "F", ["fedex"], ["fedex.com"]],
  ["ups", "UPS", "#351c15", "U", ["ups"], ["ups.com"]],
  [
    "openai",
    "OpenAI",
    "#10a37f",
    "O",
    ["openai", "chatgpt"],
    ["openai.com", "chatgpt.com"],
    ["sk-", "sk-proj-"],
  ],
  [
    "anthropic",
    "Anthropic",
    "#d97757",
    "A",
    ["anthropic", "claude"],
    ["anthropic.com", "claude.ai"],
    ["sk-ant-"],
  ],
  ["github", "GitHub", "#24292f", "G", ["github"], ["github.com"], ["ghp_", "gho_", "github_pat_"]],
  [
    "meta",
    "Meta",
    "#1877f2",
    "f",
    ["facebook", "instagram", "whatsapp", "meta"],
    ["facebook.com", "instagram.com", "whatsapp.com", "meta.com"],
  ],
  [
    "microsoft",
    "Microsoft",
    "#00a4ef",
    "M",
    ["microsoft", "outlook"],
    ["microsoft.com", "outlook.com", "live.com", "office.com"],
  ],
  [
    "stripe",
    "Stripe",
    "#635bff",
    "S",
    ["stripe"],
    ["stripe.com"],
    ["sk_live_", "sk_test_", "pk_live_", "pk_test_", "rk_live_"],
  ],
  ["slack", "Slack", "#4a154b", "S", ["slack"], ["slack.com"], ["xoxb-", "xoxp-", "xapp-"]],
  ["tiktok", "TikTok", "#000000", "T", ["tiktok", "抖音"], ["tiktok.com"]],
  ["ebay", "eBay", "#E53238", "e", ["ebay"], ["ebay.com", "ebay.co.uk"]],
  ["etsy", "Etsy", "#F16521", "E", ["etsy"], ["etsy.com"]],
  ["alipay", "支付宝", "#1677FF", "支", ["alipay", "支付宝"], ["alipay.com"]],
  [
    "wechat",
    "微信",
    "#07C160",
    "微",
    ["wechat", "微信"],
    ["wechat.com", "weixin.qq.com", "wx.qq.com"],
  ],
  ["taobao", "淘宝", "#E94F20", "淘", ["taobao", "淘宝", "天猫"], ["taobao.com", "tmall.com"]],
  ["cloudflare", "Cloudflare", "#F38020", "C", ["cloudflare"], ["cloudflare.com"]],
  ["godaddy", "GoDaddy", "#1BDBDB", "G", ["godaddy"], ["godaddy.com"]],
  ["namecheap", "Namecheap", "#DE3723", "N", ["namecheap"], ["namecheap.com"]],
  ["mailchimp", "Mailchimp", "#FFE01B", "M", ["mailchimp"], ["mailchimp.com"]],
  ["notion", "Notion", "#000000", "N", ["notion"], ["notion.so", "notion.com"]],
  ["dropbox", "Dropbox", "#0061FF", "D", ["dropbox"], ["dropbox.com"]],
  ["apple", "Apple", "#000000", "A", ["apple", "icloud"], ["apple.com", "icloud.com"]],
  [
    "shopee",
    "Shopee",
    "#EE4D2D",
    "S",
    ["shopee", "虾皮", "蝦皮"],
    ["shopee.com", "shopee.sg", "shopee.tw"],
  ],
  ["zoho", "Zoho", "#E42527", "Z", ["zoho"], ["zoho.com"]],
  ["telegram", "Telegram", "#26A5E4", "T", ["telegram"], ["telegram.org", "t.me"]],
  ["discord", "Discord", "#5865F2", "D", ["discord"], ["discord.com"]],
  ["reddit", "Reddit", "#FF4500", "R", ["reddit"], ["reddit.com"]],
  ["pinterest", "Pinterest", "#BD081C", "P", ["pinterest"], ["pinterest.com"]],
];

export const siteCatalog: readonly SiteCatalogEntry[] = catalogRows.map(
  ([key, name, color, letter, names, domains, apiPrefixes]) => ({
    key,
    name,
    color,
    letter,
    names,
    domains,
    ...(apiPrefixes ? { apiPrefixes } : {}),
  }),
);

/** Public suffixes of two labels, under which a registrable domain has three. */
export const twoLevelSuffixes: readonly string[] = [
  "co.uk",
  "com.cn",
  "com.au",
  "co.jp",
  "com.hk",
  "com.tw",
  "com.br",
  "co.in",
  "org.uk",
  "net.cn",
];

const OTHER_COLOR = "#8a8a85";

export const otherSite: SiteInfo = {
  key: "other",
  name: "其他网站",
  color: OTHER_COLOR,
  letter: "·",
};
/** What recognition gives when nothing names a site. */
const unrecognizedSite: SiteInfo = { key: "other", name: "其他", color: OTHER_COLOR, letter: "·" };
export const paymentGroupSite: SiteInfo = {
  key: "payment",
  name: "收款信息",
  color: "#4a7a68",
  letter: "收",
};

const SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i;
const DOTTED_QUAD = /^\d+\.\d+\.\d+\.\d+$/;

export function withScheme(text: string): string {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  return SCHEME.test(trimmed) ? trimmed : "https://" + trimmed;
}

/** Lower-case host of an http(s) address without a leading "www.", or empty. */
export function siteHostOf(url: string): string {
  const text = withScheme(url);
  if (text === "") return "";
  let parsed: URL;
  try {
    parsed = new URL(text);
  } catch {
    return "";
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return "";
  const host = parsed.hostname.toLowerCase();
  return host.startsWith("www.") ? host.slice(4) : host;
}

export function isValidSiteUrl(text: string): boolean {
  const host = siteHostOf(text);
  return (
    host.includes(".") && /^[a-z0-9.-]+$/.test(host) && !host.startsWith(".") && !host.endsWith(".")
  );
}

export function registrableDomainOf(host: string): string {
  // An IPv4 address is its own site: its last two numbers name nothing.
  if (DOTTED_QUAD.test(host)) return host;
  const labels = host.split(".");
  if (labels.length <= 2) return host;
  const lastTwo = labels.slice(-2).join(".");
  return labels.slice(twoLevelSuffixes.includes(lastTwo) ? -3 : -2).join(".");
}

export function hashColor(text: string): string {
  let h = 0;
  for (const char of text) h = (h * 31 + (char.codePointAt(0) ?? 0)) % 4294967296;
  return "hsl(" + (h % 360) + " 45% 42%)";
}

export function siteInfoOf(row: SiteCatalogEntry): SiteInfo {
  return { key: row.key, name: row.name, color: row.color, letter: row.letter };
}

export function catalogByDomain(host: string): SiteCatalogEntry | undefined {
  if (host === "") return undefined;
  return siteCatalog.find((row) =>
    row.domains.some((domain) => host === domain || host.endsWith("." + domain)),
  );
}

export function catalogByName(text: string): SiteCatalogEntry | undefined {
  const lower = text.trim().toLowerCase();
  if (lower === "") return undefined;
  return siteCatalog.find((row) =>
    row.names.some(
      (alias) =>
        lower === alias ||
        (lower.startsWith(alias) && !/[a-z0-9]/.test(lower.charAt(alias.length))),
    ),
  );
}

export function catalogByApiKey(key: string): SiteCatalogEntry | undefined {
  const trimmed = key.trim();
  let best: SiteCatalogEntry | undefined;
  let bestLength = 0;
  for (const row of siteCatalog) {
    for (const prefix of row.apiPrefixes ?? []) {
      if (prefix.length > bestLength && trimmed.startsWith(prefix)) {
        best = row;
        bestLength = prefix.length;
      }
    }
  }
  return best;
}

function firstLetter(text: string): string {
  return ([...text][0] ?? "").toUpperCase();
}

const WORD_BREAK = /[\s\-_·|｜:：]/u;

export interface SiteClues {
  apiKey?: string;
  url?: string;
  issuer?: string;
  name?: string;
}

export function recognizeSite(clues: SiteClues): SiteInfo {
  if (clues.apiKey) {
    const row = catalogByApiKey(clues.apiKey);
    if (row) return siteInfoOf(row);
  }
  const host = siteHostOf(clues.url ?? "");
  if (host !== "") {
    const row = catalogByDomain(host);
    if (row) return siteInfoOf(row);
    const domain = registrableDomainOf(host);
    return { key: domain, name: domain, color: hashColor(domain), letter: firstLetter(domain) };
  }
  const named = catalogByName(clues.issuer ?? "") ?? catalogByName(clues.name ?? "");
  if (named) return siteInfoOf(named);
  const text = (clues.issuer?.trim() || clues.name?.trim()) ?? "";
  if (text === "") return { ...unrecognizedSite };
  const word = text.split(WORD_BREAK)[0] || text;
  const lower = word.toLowerCase();
  return { key: "name:" + lower, name: word, color: hashColor(lower), letter: firstLetter(word) };
}

function catalogRow(key: string): SiteCatalogEntry {
  const row = siteCatalog.find((entry) => entry.key === key);
  if (!row) throw new Error(`No catalogue row ${key}`);
  return row;
}

export function paymentSite(kind: PaymentKind | string, name: string): SiteInfo {
  if (kind === "paypal") return siteInfoOf(catalogRow("paypal"));
  if (kind === "wise") return siteInfoOf(catalogRow("wise"));
  const site = recognizeSite({ name });
  return isNameOrOther(site) ? { ...paymentGroupSite } : site;
}

export function isNameOrOther(site: SiteInfo): boolean {
  return site.key === "other" || site.key.startsWith("name:");
}

export function catalogSiteOrOther(site: SiteInfo): SiteInfo {
  return isNameOrOther(site) ? { ...otherSite } : site;
}
