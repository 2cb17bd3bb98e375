// The catalogue of well-known services and the recognition of the site an entry belongs to.
import type { PaymentKind, SiteCatalogEntry, SiteInfo } from "./types";

export const siteCatalog: readonly SiteCatalogEntry[] = [
  {
    key: "amazon",
    name: "Amazon",
    color: "#ff9900",
    letter: "a",
    names: ["amazon", "亚马逊", "亞馬遜"],
    domains: [
      "amazon.com",
      "amazon.co.uk",
      "amazon.de",
      "amazon.co.jp",
      "amazon.ca",
      "amazon.cn",
      "amzn.to",
    ],
  },
  {
    key: "shopify",
    name: "Shopify",
    color: "#5a863e",
    letter: "S",
    names: ["shopify"],
    domains: ["shopify.com", "myshopify.com"],
    apiPrefixes: ["shpat_", "shpca_", "shppa_", "shpss_"],
  },
  {
    key: "paypal",
    name: "PayPal",
    color: "#003087",
    letter: "P",
    names: ["paypal"],
    domains: ["paypal.com", "paypal.me"],
  },
  {
    key: "wise",
    name: "Wise",
    color: "#2f7d32",
    letter: "W",
    names: ["wise", "transferwise"],
    domains: ["wise.com", "transferwise.com"],
  },
  {
    key: "google",
    name: "Google",
    color: "#4285f4",
    letter: "G",
    names: ["google", "gmail", "谷歌", "骨骼"],
    domains: ["google.com", "gmail.com", "google.com.hk", "google.co.uk", "googleapis.com"],
    apiPrefixes: ["AIza", "GOCSPX-"],
  },
  {
    key: "alibaba",
    name: "阿里巴巴",
    color: "#ff6a00",
    letter: "阿",
    names: ["alibaba", "阿里", "阿里巴巴", "阿里国际站", "阿里國際站", "aliexpress"],
    domains: ["alibaba.com", "1688.com", "aliexpress.com", "aliyun.com", "alibabacloud.com"],
  },
  { key: "dhl", name: "DHL", color: "#d40511", letter: "D", names: ["dhl"], domains: ["dhl.com"] },
  {
    key: "fedex",
    name: "FedEx",
    color: "#4d148c",
    letter: "F",
    names: ["fedex"],
    domains: ["fedex.com"],
  },
  { key: "ups", name: "UPS", color: "#351c15", letter: "U", names: ["ups"], domains: ["ups.com"] },
  {
    key: "openai",
    name: "OpenAI",
    color: "#10a37f",
    letter: "O",
    names: ["openai", "chatgpt"],
    domains: ["openai.com", "chatgpt.com"],
    apiPrefixes: ["sk-", "sk-proj-"],
  },
  {
    key: "anthropic",
    name: "Anthropic",
    color: "#d97757",
    letter: "A",
    names: ["anthropic", "claude"],
    domains: ["anthropic.com", "claude.ai"],
    apiPrefixes: ["sk-ant-"],
  },
  {
    key: "github",
    name: "GitHub",
    color: "#24292f",
    letter: "G",
    names: ["github"],
    domains: ["github.com"],
    apiPrefixes: ["ghp_", "gho_", "github_pat_"],
  },
  {
    key: "meta",
    name: "Meta",
    color: "#1877f2",
    letter: "f",
    names: ["facebook", "instagram", "whatsapp", "meta"],
    domains: ["facebook.com", "instagram.com", "whatsapp.com", "meta.com"],
  },
  {
    key: "microsoft",
    name: "Microsoft",
    color: "#00a4ef",
    letter: "M",
    names: ["microsoft", "outlook"],
    domains: ["microsoft.com", "outlook.com", "live.com", "office.com"],
  },
  {
    key: "stripe",
    name: "Stripe",
    color: "#635bff",
    letter: "S",
    names: ["stripe"],
    domains: ["stripe.com"],
    apiPrefixes: ["sk_live_", "sk_test_", "pk_live_", "pk_test_", "rk_live_"],
  },
  {
    key: "slack",
    name: "Slack",
    color: "#4a154b",
    letter: "S",
    names: ["slack"],
    domains: ["slack.com"],
    apiPrefixes: ["xoxb-", "xoxp-", "xapp-"],
  },
  {
    key: "tiktok",
    name: "TikTok",
    color: "#000000",
    letter: "T",
    names: ["tiktok", "抖音"],
    domains: ["tiktok.com"],
  },
  {
    key: "ebay",
    name: "eBay",
    color: "#E53238",
    letter: "e",
    names: ["ebay"],
    domains: ["ebay.com", "ebay.co.uk"],
  },
  {
    key: "etsy",
    name: "Etsy",
    color: "#F16521",
    letter: "E",
    names: ["etsy"],
    domains: ["etsy.com"],
  },
  {
    key: "alipay",
    name: "支付宝",
    color: "#1677FF",
    letter: "支",
    names: ["alipay", "支付宝"],
    domains: ["alipay.com"],
  },
  {
    key: "wechat",
    name: "微信",
    color: "#07C160",
    letter: "微",
    names: ["wechat", "微信"],
    domains: ["wechat.com", "weixin.qq.com", "wx.qq.com"],
  },
  {
    key: "taobao",
    name: "淘宝",
    color: "#E94F20",
    letter: "淘",
    names: ["taobao", "淘宝", "天猫"],
    domains: ["taobao.com", "tmall.com"],
  },
  {
    key: "cloudflare",
    name: "Cloudflare",
    color: "#F38020",
    letter: "C",
    names: ["cloudflare"],
    domains: ["cloudflare.com"],
  },
  {
    key: "godaddy",
    name: "GoDaddy",
    color: "#1BDBDB",
    letter: "G",
    names: ["godaddy"],
    domains: ["godaddy.com"],
  },
  {
    key: "namecheap",
    name: "Namecheap",
    color: "#DE3723",
    letter: "N",
    names: ["namecheap"],
    domains: ["namecheap.com"],
  },
  {
    key: "mailchimp",
    name: "Mailchimp",
    color: "#FFE01B",
    letter: "M",
    names: ["mailchimp"],
    domains: ["mailchimp.com"],
  },
  {
    key: "notion",
    name: "Notion",
    color: "#000000",
    letter: "N",
    names: ["notion"],
    domains: ["notion.so", "notion.com"],
  },
  {
    key: "dropbox",
    name: "Dropbox",
    color: "#0061FF",
    letter: "D",
    names: ["dropbox"],
    domains: ["dropbox.com"],
  },
  {
    key: "apple",
    name: "Apple",
    color: "#000000",
    letter: "A",
    names: ["apple", "icloud"],
    domains: ["apple.com", "icloud.com"],
  },
  {
    key: "shopee",
    name: "Shopee",
    color: "#EE4D2D",
    letter: "S",
    names: ["shopee", "虾皮", "蝦皮"],
    domains: ["shopee.com", "shopee.sg", "shopee.tw"],
  },
  {
    key: "zoho",
    name: "Zoho",
    color: "#E42527",
    letter: "Z",
    names: ["zoho"],
    domains: ["zoho.com"],
  },
  {
    key: "telegram",
    name: "Telegram",
    color: "#26A5E4",
    letter: "T",
    names: ["telegram"],
    domains: ["telegram.org", "t.me"],
  },
  {
    key: "discord",
    name: "Discord",
    color: "#5865F2",
    letter: "D",
    names: ["discord"],
    domains: ["discord.com"],
  },
  {
    key: "reddit",
    name: "Reddit",
    color: "#FF4500",
    letter: "R",
    names: ["reddit"],
    domains: ["reddit.com"],
  },
  {
    key: "pinterest",
    name: "Pinterest",
    color: "#BD081C",
    letter: "P",
    names: ["pinterest"],
    domains: ["pinterest.com"],
  },
];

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
