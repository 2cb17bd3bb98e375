import { describe, expect, it } from "vitest";
import { buildTimeText, versionInfoText } from "./cards";
import { lastExportText } from "./lastExport";
import { arrowTab, presentCards, settingsCards, settingsTabs, tabsWithCards } from "./layout";
import { lastUseText } from "./UsagePanel";

const DAY = 86_400_000;

describe("lastExportText", () => {
  const at = new Date(2026, 2, 5, 9, 7).getTime();
  it.each([
    [0, at, "还没有导出过"],
    [at, at + DAY - 1, "上次导出 3/5 09:07"],
    [at, at + 3 * DAY + 5, "上次导出 3/5 09:07（3 天前）"],
  ])("at %i, now %i", (last, now, expected) => {
    expect(lastExportText(last, now)).toBe(expected);
  });
});

describe("tabs and cards", () => {
  it("leaves out a tab without cards, keeping the order", () => {
    const present = new Set(["set-look", "set-data", "set-about"]);
    const cards = settingsCards.filter((card) => present.has(card.id));
    expect(tabsWithCards(cards).map((tab) => tab.id)).toEqual(["look", "data", "about"]);
  });

  it("leaves out the cards a slot fills when the slot is absent, and the tab left bare", () => {
    const bare = presentCards({});
    expect(bare.map((card) => card.id)).toEqual([
      "set-look",
      "set-folders",
      "set-data",
      "set-trash",
      "set-security",
      "set-usage",
      "set-window",
      "set-about",
    ]);
    expect(tabsWithCards(bare).map((tab) => tab.id)).not.toContain("ai");
    const ai = { localAiAvailable: () => false, render: () => null };
    const filled = presentCards({ compression: "c", companyLibrary: "l", ai });
    expect(filled).toEqual(settingsCards);
  });

  it.each([
    ["about", "ArrowDown", "look"],
    ["look", "ArrowUp", "about"],
    ["look", "ArrowRight", "folders"],
    ["data", "ArrowLeft", "folders"],
    ["data", "Enter", undefined],
  ])("%s + %s -> %s", (current, key, expected) => {
    const ids = settingsTabs.map((tab) => tab.id);
    expect(arrowTab(ids, current, key)).toBe(expected);
  });
});

describe("usage and about texts", () => {
  it.each([
    [0, "今天用过"],
    [DAY - 1, "今天用过"],
    [-5, "今天用过"],
    [40 * DAY, "40 天前用过"],
  ])("last use %i ago", (ago, expected) => {
    expect(lastUseText(1_000 * DAY - ago, 1_000 * DAY)).toBe(expected);
  });

  it("copies version, build time and user agent, with dev and no time when unknown", () => {
    expect(versionInfoText("", "", "UA")).toBe("Quillett dev · UA");
    const built = buildTimeText("2026-12-15T08:30:00.000Z");
    expect(built).toMatch(/^2026-12-1[45] \d\d:30$/);
    expect(versionInfoText("1.2.0", "2026-12-15T08:30:00.000Z", "UA")).toBe(
      "Quillett 1.2.0 · " + built + " · UA",
    );
  });
});
