// Brand marks of well-known services, by catalogue key.
import {
  siAlibabadotcom,
  siAlipay,
  siAnthropic,
  siApple,
  siCloudflare,
  siDhl,
  siDiscord,
  siDropbox,
  siEbay,
  siEtsy,
  siFedex,
  siGithub,
  siGodaddy,
  siGoogle,
  siMailchimp,
  siMeta,
  siNamecheap,
  siNotion,
  siPaypal,
  siPinterest,
  siReddit,
  siShopee,
  siShopify,
  siStripe,
  siTaobao,
  siTelegram,
  siTiktok,
  siWechat,
  siWise,
  siZoho,
} from "simple-icons";

/** One SVG path in a 24 × 24 box and its colour as six hex digits. */
export interface BrandIcon {
  path: string;
  hex: string;
}

function mark(icon: { path: string; hex: string }): BrandIcon {
  return { path: icon.path, hex: icon.hex };
}

export const brandIcons: Readonly<Record<string, BrandIcon>> = {
  shopify: mark(siShopify),
  paypal: mark(siPaypal),
  wise: mark(siWise),
  google: mark(siGoogle),
  alibaba: mark(siAlibabadotcom),
  dhl: mark(siDhl),
  fedex: mark(siFedex),
  anthropic: mark(siAnthropic),
  github: mark(siGithub),
  meta: mark(siMeta),
  stripe: mark(siStripe),
  tiktok: mark(siTiktok),
  ebay: mark(siEbay),
  etsy: mark(siEtsy),
  alipay: mark(siAlipay),
  wechat: mark(siWechat),
  taobao: mark(siTaobao),
  cloudflare: mark(siCloudflare),
  godaddy: mark(siGodaddy),
  namecheap: mark(siNamecheap),
  mailchimp: mark(siMailchimp),
  notion: mark(siNotion),
  dropbox: mark(siDropbox),
  apple: mark(siApple),
  shopee: mark(siShopee),
  zoho: mark(siZoho),
  telegram: mark(siTelegram),
  discord: mark(siDiscord),
  reddit: mark(siReddit),
  pinterest: mark(siPinterest),
};

export function brandIconOf(siteKey: string): BrandIcon | undefined {
  return Object.hasOwn(brandIcons, siteKey) ? brandIcons[siteKey] : undefined;
}

/** "#222" on a light mark colour (weighted brightness above 200), else "#fff". */
export function markFill(hex: string): string {
  const value = Number.parseInt(hex, 16);
  const r = (value >> 16) & 255;
  const g = (value >> 8) & 255;
  const b = value & 255;
  return 0.299 * r + 0.587 * g + 0.114 * b > 200 ? "#222" : "#fff";
}
