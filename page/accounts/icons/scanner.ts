// The icon scan: asks the shell for the icon of every login site that has no
// brand mark and is due, one after another, and keeps the answers encrypted.
import { openAccountItemStore } from "../../crypto/accountItemStore";
import { readSiteIcons, writeSiteIcons } from "../../crypto/siteIconCache";
import { checkRecords, isAccountItem } from "../records";
import { recognizeSite, siteHostOf } from "../sites";
import type { AccountItem } from "../types";
import { brandIconOf } from "./brandIcons";
import { isIconDataUrl, needsIconFetch, type SiteIcons } from "./iconCache";

export interface IconCandidate {
  siteKey: string;
  host: string;
}

/** Sites to fetch in order of first appearance; a later login's host wins. */
export function iconCandidates(
  items: AccountItem[],
  icons: SiteIcons,
  now: number,
): IconCandidate[] {
  const hosts = new Map<string, string>();
  for (const item of items) {
    if (item.type !== "login" || typeof item.url !== "string" || item.url.trim() === "") continue;
    const host = siteHostOf(item.url);
    if (host === "") continue;
    const siteKey = recognizeSite({ url: item.url }).key;
    if (brandIconOf(siteKey) || !needsIconFetch(icons, siteKey, now)) continue;
    hosts.set(siteKey, host);
  }
  return [...hosts].map(([siteKey, host]) => ({ siteKey, host }));
}

export interface SiteIconScannerOptions {
  /** The bridge's fetch; without it nothing is ever scanned. */
  fetchSiteIcon?: (host: string) => Promise<string>;
  storage?: Storage;
  now?: () => number;
  /** The cache of the current key text after every read and write. */
  onIcons: (icons: SiteIcons) => void;
}

/**
 * One scanner per provider: one scan at a time, a request meanwhile runs it
 * once more. A scan belongs to the key text it started with: after a key
 * change it ends at its next step and writes nothing more.
 */
export class SiteIconScanner {
  private keyText = "";
  private icons: SiteIcons = {};
  private loaded = false;
  private generation = 0;
  private running: Promise<void> | null = null;
  private again = false;
  private disposed = false;

  constructor(private readonly options: SiteIconScannerOptions) {}

  /** Reads the cache for the key text (empty: the area is locked), then scans. */
  async setKey(keyText: string): Promise<void> {
    this.keyText = keyText;
    this.loaded = false;
    const generation = ++this.generation;
    this.icons = {};
    this.options.onIcons(this.icons);
    if (keyText === "") return;
    const icons = await readSiteIcons<SiteIcons[string]>(keyText, this.storage);
    if (generation !== this.generation || this.disposed) return;
    this.icons = icons;
    this.loaded = true;
    this.options.onIcons(icons);
    await this.scan();
  }

  /** Runs a scan, or marks the running one to run once more. */
  scan(): Promise<void> {
    if (!this.options.fetchSiteIcon) return Promise.resolve();
    if (this.running) {
      this.again = true;
      return this.running;
    }
    this.running = this.loop().finally(() => {
      this.running = null;
    });
    return this.running;
  }

  dispose(): void {
    this.disposed = true;
    this.generation += 1;
  }

  private get storage(): Storage {
    return this.options.storage ?? globalThis.localStorage;
  }

  private now(): number {
    return (this.options.now ?? Date.now)();
  }

  private async loop(): Promise<void> {
    do {
      this.again = false;
      try {
        await this.runOnce();
      } catch {
        // A failed scan ends quietly; the next request starts afresh.
      }
    } while (this.again && !this.disposed);
  }

  private async runOnce(): Promise<void> {
    const fetchSiteIcon = this.options.fetchSiteIcon;
    const generation = this.generation;
    const keyText = this.keyText;
    if (!fetchSiteIcon || !this.loaded || keyText === "") return;
    const current = () => generation === this.generation && !this.disposed;

    const stored = await openAccountItemStore(keyText, this.storage).list();
    if (!current()) return;
    const items = checkRecords(stored, isAccountItem).records;
    const candidates = iconCandidates(items, this.icons, this.now());
    for (const { siteKey, host } of candidates) {
      let answer: unknown;
      try {
        answer = await fetchSiteIcon(host);
      } catch {
        answer = "";
      }
      if (!current()) return;
      const icons: SiteIcons = {
        ...this.icons,
        [siteKey]: { data: isIconDataUrl(answer) ? answer : "", at: this.now() },
      };
      const kept = await writeSiteIcons(keyText, icons, this.storage);
      if (!current()) return;
      this.icons = kept;
      this.options.onIcons(kept);
    }
  }
}
