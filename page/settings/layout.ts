// The dialog's tabs and cards, in the order they stand.
import type { SettingsSlots, SettingsTabId } from "./types";

export interface SettingsTab {
  id: SettingsTabId;
  label: string;
}

export const settingsTabs: readonly SettingsTab[] = [
  { id: "look", label: "外观" },
  { id: "folders", label: "目录" },
  { id: "data", label: "数据" },
  { id: "usage", label: "使用排行" },
  { id: "window", label: "窗口" },
  { id: "ai", label: "AI" },
  { id: "about", label: "关于" },
];

export interface SettingsCard {
  /** Also the element id of its heading. */
  id: string;
  heading: string;
  tab: SettingsTabId;
  /** The heading is hidden outside a search: the page title already names the tab. */
  alone: boolean;
  /** The slot that fills the card, which is left out without it; null for the dialog's own. */
  slot: keyof SettingsSlots | null;
}

export const settingsCards = [
  { id: "set-look", heading: "外观", tab: "look", alone: true, slot: null },
  { id: "set-folders", heading: "目录", tab: "folders", alone: true, slot: null },
  { id: "set-data", heading: "数据", tab: "data", alone: true, slot: null },
  { id: "set-trash", heading: "回收站", tab: "data", alone: false, slot: null },
  { id: "set-security", heading: "安全", tab: "data", alone: false, slot: null },
  { id: "set-usage", heading: "使用排行", tab: "usage", alone: true, slot: null },
  { id: "set-window", heading: "窗口", tab: "window", alone: true, slot: null },
  { id: "set-compress", heading: "图片压缩", tab: "data", alone: false, slot: "compression" },
  { id: "set-shared", heading: "共享话术", tab: "data", alone: false, slot: "companyLibrary" },
  { id: "set-ai", heading: "AI", tab: "ai", alone: true, slot: "ai" },
  { id: "set-about", heading: "关于", tab: "about", alone: true, slot: null },
] as const satisfies readonly SettingsCard[];

type SettingsCardRow = (typeof settingsCards)[number];
export type SettingsCardId = SettingsCardRow["id"];

/** The cards the dialog shows with these slots, in order. */
export function presentCards(slots: SettingsSlots): SettingsCardRow[] {
  return settingsCards.filter((card) => card.slot === null || slots[card.slot] !== undefined);
}

/** The tabs that have at least one of the cards, in order. */
export function tabsWithCards(cards: readonly SettingsCard[]): SettingsTab[] {
  return settingsTabs.filter((tab) => cards.some((card) => card.tab === tab.id));
}

/** The tab an arrow key moves to, wrapping round; undefined for other keys. */
export function arrowTab<T>(tabs: readonly T[], current: T, key: string): T | undefined {
  const step =
    key === "ArrowDown" || key === "ArrowRight"
      ? 1
      : key === "ArrowUp" || key === "ArrowLeft"
        ? -1
        : 0;
  if (step === 0 || tabs.length === 0) return undefined;
  const at = Math.max(0, tabs.indexOf(current));
  return tabs[(at + step + tabs.length) % tabs.length];
}
