// The site-icon cache: one fetched icon per website, newest first. Not queued:
// its writers hold and write the whole map.
import { KEY_SITE_ICONS } from "../storage/storageKeys";
import { readStoreValue, writeStoreValue, type StoreFormat } from "./storeCodec";

export const SITE_ICON_LIMIT = 300;
/** Upper bound of the cache's JSON plaintext, in characters. */
export const SITE_ICON_CACHE_MAX_CHARS = 1_000_000;

export const siteIconFormat: StoreFormat = {
  storageKey: KEY_SITE_ICONS,
  additionalData: "quillet-site-icons:icons",
};

/** The field the cache itself looks at. */
export interface SiteIconRecord {
  at: number;
}

export type SiteIconCache<T extends SiteIconRecord = SiteIconRecord> = Record<string, T>;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored map; empty when nothing is stored or anything about it fails. */
export async function readSiteIcons<T extends SiteIconRecord = SiteIconRecord>(
  keyText: string,
  storage: Storage = globalThis.localStorage,
): Promise<SiteIconCache<T>> {
  try {
    const value = await readStoreValue(storage, siteIconFormat, keyText);
    if (!isPlainObject(value) || !isPlainObject(value.icons)) return {};
    return value.icons as SiteIconCache<T>;
  } catch {
    return {};
  }
}

function timeOf(entry: SiteIconRecord): number {
  return typeof entry.at === "number" && Number.isFinite(entry.at) ? entry.at : 0;
}

/**
 * Newest first, at most 300 entries, and the oldest dropped until the JSON
 * plaintext fits the size bound, so a few large icons cannot fill the storage.
 */
export function boundSiteIcons<T extends SiteIconRecord>(icons: SiteIconCache<T>): [string, T][] {
  const entries = Object.entries(icons)
    .sort(([, a], [, b]) => timeOf(b) - timeOf(a))
    .slice(0, SITE_ICON_LIMIT);
  const sizes = entries.map(
    ([site, entry]) => JSON.stringify(site).length + 1 + JSON.stringify(entry).length,
  );
  // {"icons":{ ... }} plus a comma between entries.
  let total = '{"icons":{}}'.length + sizes.reduce((sum, size) => sum + size, 0);
  total += Math.max(0, entries.length - 1);
  let kept = entries.length;
  while (kept > 0 && total > SITE_ICON_CACHE_MAX_CHARS) {
    kept -= 1;
    total -= sizes[kept] + (kept > 0 ? 1 : 0);
  }
  return entries.slice(0, kept);
}

/** Stores the bounded map under the key text and returns what was stored. */
export async function writeSiteIcons<T extends SiteIconRecord>(
  keyText: string,
  icons: SiteIconCache<T>,
  storage: Storage = globalThis.localStorage,
): Promise<SiteIconCache<T>> {
  const kept: SiteIconCache<T> = Object.fromEntries(boundSiteIcons(icons));
  await writeStoreValue(storage, siteIconFormat, keyText, { icons: kept });
  return kept;
}
