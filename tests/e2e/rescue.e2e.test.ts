// The start screen over lost data: local storage gone, the pictures still in IndexedDB.
import { describe, expect, it } from "vitest";
import { useBrowser } from "./harness";
import type { RescueWindow, SeedDay } from "./pages/rescue/main";

const e2e = useBrowser();
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });

const early = { title: "早的", folder: "报价单" };
const days: SeedDay[] = [
  { at: new Date(2026, 11, 15, 9, 30).getTime(), phrases: ["问候", "道别"], pictures: [early] },
  {
    at: new Date(2026, 11, 17, 14, 5).getTime(),
    phrases: ["问候", "道别", "催付"],
    pictures: [early, { title: "后加的", folder: "发票" }, { title: "没归类的" }],
  },
];

/** The test page over the seeded install, once its local storage is gone. */
async function openOverLostData() {
  const opened = await e2e.openTestPage("rescue");
  await opened.page.evaluate((seed) => (window as unknown as RescueWindow).__seed(seed), days);
  await opened.page.reload();
  return opened;
}

describe("the lost-data screen", () => {
  it("lists each day with its time and counts, and a day's restore keeps the pictures it lacks", async () => {
    const { page, errors } = await openOverLostData();

    await page.getByRole("button", { name: "从自动备份恢复" }).click();
    const dialog = page.getByRole("dialog", { name: "从自动备份恢复" });
    await dialog
      .getByText("选一天的备份。选好后会先显示要恢复哪些内容，确认以后才会恢复。")
      .waitFor();
    await poll(() => dialog.locator(".auto-backup-days button").allTextContents()).toEqual([
      "12月17日 14:05 · 3 条话术、0 个账号、3 张图片",
      "12月15日 09:30 · 2 条话术、0 个账号、1 张图片",
    ]);
    await dialog.getByRole("button", { name: /^12月15日/ }).click();
    await dialog
      .getByText(
        "继续会用 12月15日 09:30 的备份恢复 2 条话术、0 个账号、1 张图片。" +
          "本机现有、这份备份里没有的 2 张图片会留下，名字和目录不变。" +
          "恢复前会先留一份现有内容，出错会自动恢复。",
      )
      .waitFor();
    // The restore reloads the page once it has replaced what it restores.
    const reloaded = page.waitForEvent("load");
    await dialog.getByRole("button", { name: "确认恢复" }).click();
    await reloaded;

    expect(await page.evaluate(() => localStorage.getItem("quillet.vault.v1") !== null)).toBe(true);
    await page.getByRole("button", { name: "从自动备份恢复" }).waitFor();
    expect(await page.evaluate(() => (window as unknown as RescueWindow).__pictures())).toEqual({
      pictures: [
        ["后加的", "发票"],
        ["早的", "报价单"],
        ["没归类的", null],
      ],
      folders: ["报价单", "发票"],
    });
    expect(errors).toEqual([]);
  });

  it("offers the full backup's restore beside the daily ones", async () => {
    const { page, errors } = await openOverLostData();
    await page.getByRole("button", { name: "从完整备份恢复" }).click();
    const dialog = page.getByRole("dialog", { name: "从完整备份恢复" });
    await dialog
      .getByText("选择完整备份文件。恢复会用文件里的内容替换这里现有的全部内容。")
      .waitFor();
    expect(errors).toEqual([]);
  });
});
