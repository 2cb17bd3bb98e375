import { describe, expect, it } from "vitest";
import { siteCatalog } from "../sites";
import { brandIcons, markFill } from "./brandIcons";
import { ICON_RETRY_MS, iconOf, isIconDataUrl, needsIconFetch, type SiteIcons } from "./iconCache";

const NOW = 1_800_000_000_000;

describe("needsIconFetch", () => {
  it.each([
    ["no entry", {}, true],
    ["an icon, however old", { s: { data: "data:image/png;base64,AA==", at: 0 } }, false],
    ["nothing, 30 days ago", { s: { data: "", at: NOW - ICON_RETRY_MS } }, false],
    ["nothing, 30 days and 1 ms ago", { s: { data: "", at: NOW - ICON_RETRY_MS - 1 } }, true],
    ["nothing, just now", { s: { data: "", at: NOW } }, false],
  ] as [string, SiteIcons, boolean][])("%s: %s", (_, icons, expected) => {
    expect(needsIconFetch(icons, "s", NOW)).toBe(expected);
  });

  it("treats inherited names as absent", () => {
    expect(needsIconFetch({}, "constructor", NOW)).toBe(true);
    expect(iconOf({}, "toString")).toBe("");
  });
});

describe("isIconDataUrl", () => {
  it.each([
    ["data:image/png;base64,iVBORw0KGgo=", true],
    ["data:image/x-icon;base64,AAABAA==", true],
    ["data:image/jpeg;base64,/9j/", true],
    ["data:image/gif;base64,R0lGODlh", true],
    ["data:image/webp;base64,UklGRg==", true],
    ["data:image/svg+xml;base64,PHN2Zz4=", false],
    ["data:image/png;base64,", false],
    ["data:image/png;base64,AA AA", false],
    ["data:image/png,raw", false],
    ["https://shop.example/favicon.ico", false],
    [" data:image/png;base64,AA==", false],
    ["", false],
    [undefined, false],
  ])("%s -> %s", (text, expected) => {
    expect(isIconDataUrl(text)).toBe(expected);
  });
});

describe("brandIcons", () => {
  it("has a mark for 30 catalogue services and none for the rest", () => {
    const keys = Object.keys(brandIcons);
    expect(keys).toHaveLength(30);
    const catalogKeys = new Set(siteCatalog.map((row) => row.key));
    for (const key of keys) expect(catalogKeys.has(key)).toBe(true);
    for (const key of ["amazon", "ups", "openai", "microsoft", "slack"]) {
      expect(Object.hasOwn(brandIcons, key)).toBe(false);
    }
    for (const icon of Object.values(brandIcons)) {
      expect(icon.path).toMatch(/^M/);
      expect(icon.hex).toMatch(/^[0-9A-F]{6}$/i);
    }
  });

  it("fills light marks dark and dark marks white", () => {
    expect(markFill(brandIcons.mailchimp.hex)).toBe("#222");
    expect(markFill(brandIcons.github.hex)).toBe("#fff");
    expect(markFill("C8C8C8")).toBe("#fff");
    expect(markFill("C9C9C9")).toBe("#222");
  });
});
