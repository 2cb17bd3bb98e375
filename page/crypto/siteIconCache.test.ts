import { afterEach, describe, expect, it, vi } from "vitest";
import { KEY_SITE_ICONS } from "../storage/storageKeys";
import { closeWrites, reopenWrites } from "../storage/writeGate";
import {
  boundSiteIcons,
  readSiteIcons,
  SITE_ICON_CACHE_MAX_CHARS,
  writeSiteIcons,
  type SiteIconCache,
} from "./siteIconCache";
import { MemoryStorage } from "../storage/testing/memoryStorage";

vi.mock("./params", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./params")>()),
  PBKDF2_ITERATIONS: 1000,
}));

interface Icon {
  at: number;
  data: string;
}

const KEY_TEXT = "icon-key";

afterEach(() => {
  reopenWrites();
});

describe("site-icon cache", () => {
  it("keeps the newest 300 entries, stored newest first", async () => {
    const storage = new MemoryStorage();
    const icons: SiteIconCache<Icon> = {};
    // Shuffled times; 0 at "site-150.example" is the oldest.
    for (let i = 0; i < 301; i += 1)
      icons[`site-${i}.example`] = { at: (i * 7919) % 301, data: "" };
    const kept = await writeSiteIcons(KEY_TEXT, icons, storage);
    const read = await readSiteIcons<Icon>(KEY_TEXT, storage);
    expect(read).toEqual(kept);
    const sites = Object.keys(read);
    expect(sites).toHaveLength(300);
    expect(sites).not.toContain("site-0.example");
    const times = sites.map((site) => read[site].at);
    expect(times).toEqual([...times].sort((a, b) => b - a));
  });

  it("keeps the order of entries with equal times", async () => {
    const storage = new MemoryStorage();
    const icons = { "b.example": { at: 5 }, "a.example": { at: 5 }, "c.example": { at: 9 } };
    await writeSiteIcons(KEY_TEXT, icons, storage);
    expect(Object.keys(await readSiteIcons(KEY_TEXT, storage))).toEqual([
      "c.example",
      "b.example",
      "a.example",
    ]);
  });

  it("drops the oldest entries until the cache fits its size bound", async () => {
    const storage = new MemoryStorage();
    const plaintextLength = (icons: SiteIconCache<Icon>) => JSON.stringify({ icons }).length;
    const icons: SiteIconCache<Icon> = {};
    for (let i = 0; i < 4; i += 1) icons[`s${i}`] = { at: i, data: "" };
    // Pad the newest entry so that all four fit exactly.
    icons.s3.data = "x".repeat(SITE_ICON_CACHE_MAX_CHARS - plaintextLength(icons));
    expect(plaintextLength(icons)).toBe(SITE_ICON_CACHE_MAX_CHARS);
    expect(boundSiteIcons(icons)).toHaveLength(4);

    icons.s3.data += "x";
    const kept = await writeSiteIcons(KEY_TEXT, icons, storage);
    expect(Object.keys(kept)).toEqual(["s3", "s2", "s1"]);
    expect(plaintextLength(kept)).toBeLessThanOrEqual(SITE_ICON_CACHE_MAX_CHARS);
    expect(await readSiteIcons(KEY_TEXT, storage)).toEqual(kept);
  });

  it.each([
    ["nothing stored", null],
    ["unparsable text", "{"],
    ["an envelope without fields", "{}"],
  ])("reads an empty map from %s", async (_, value) => {
    const storage = new MemoryStorage();
    if (value !== null) storage.setItem(KEY_SITE_ICONS, value);
    expect(await readSiteIcons(KEY_TEXT, storage)).toEqual({});
  });

  it("reads an empty map under another key text, which the next write replaces", async () => {
    const storage = new MemoryStorage();
    await writeSiteIcons("old-key", { "a.example": { at: 1 } }, storage);
    expect(await readSiteIcons(KEY_TEXT, storage)).toEqual({});
    await writeSiteIcons(KEY_TEXT, { "b.example": { at: 2 } }, storage);
    expect(await readSiteIcons(KEY_TEXT, storage)).toEqual({ "b.example": { at: 2 } });
  });

  it("is not written while writes are closed", async () => {
    const storage = new MemoryStorage();
    await writeSiteIcons(KEY_TEXT, { "a.example": { at: 1 } }, storage);
    const stored = storage.getItem(KEY_SITE_ICONS);
    await closeWrites();
    await expect(writeSiteIcons(KEY_TEXT, {}, storage)).rejects.toThrow(
      "正在从备份恢复，这次改动没有保存",
    );
    expect(storage.getItem(KEY_SITE_ICONS)).toBe(stored);
  });
});
