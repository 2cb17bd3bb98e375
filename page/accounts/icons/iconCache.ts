// Rules of the site-icon cache: what counts as an icon and when to ask again.
import type { SiteIconCache } from "../../crypto/siteIconCache";

/** One cached fetch: the icon, or empty when the fetch gave nothing usable. */
export interface SiteIconEntry {
  data: string;
  at: number;
}

export type SiteIcons = SiteIconCache<SiteIconEntry>;

/** A site whose last fetch gave nothing is asked again after 30 days. */
export const ICON_RETRY_MS = 2_592_000_000;

const ICON_DATA_URL = /^data:image\/(?:png|x-icon|jpeg|gif|webp);base64,[A-Za-z0-9+/=]+$/;

export function isIconDataUrl(text: unknown): text is string {
  return typeof text === "string" && ICON_DATA_URL.test(text);
}

function hasIcon(entry: SiteIconEntry): boolean {
  return typeof entry.data === "string" && entry.data !== "";
}

export function needsIconFetch(icons: SiteIcons, siteKey: string, now: number): boolean {
  const entry = Object.hasOwn(icons, siteKey) ? icons[siteKey] : undefined;
  if (!entry) return true;
  if (hasIcon(entry)) return false;
  const at = typeof entry.at === "number" && Number.isFinite(entry.at) ? entry.at : 0;
  return now - at > ICON_RETRY_MS;
}

/** The cached icon of a site, or empty. */
export function iconOf(icons: SiteIcons, siteKey: string): string {
  const entry = Object.hasOwn(icons, siteKey) ? icons[siteKey] : undefined;
  return entry && isIconDataUrl(entry.data) ? entry.data : "";
}
