// The picture compression rows: the month's count and the own key, stored wrapped.
import { describe, expect, it } from "vitest";
import { useBrowser, type Page } from "./harness";

const e2e = useBrowser();

const KEY = "quillet.tinify.key.v1";
const month = () => {
  const now = new Date();
  return now.getFullYear() + "-" + String(now.getMonth() + 1).padStart(2, "0");
};

const keyStatus = (page: Page) => page.locator(".compression-key-status");
const keyField = (page: Page) => page.getByLabel("压缩服务密钥", { exact: true });
const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });
const stored = (page: Page) => page.evaluate((key) => localStorage.getItem(key), KEY);
const ownKey = (page: Page) =>
  page.evaluate(() =>
    (window as unknown as { userCompressionKey: () => Promise<string> }).userCompressionKey(),
  );

describe("compression settings", () => {
  it("shows the month's count and changes, keeps and removes the own key", async () => {
    const usage = JSON.stringify({ month: month(), count: 7 });
    const { page, errors } = await e2e.openTestPage("compression", {
      path: "?keys=k0",
      initScript: {
        content: `if (!sessionStorage.getItem("seeded")) {
          sessionStorage.setItem("seeded", "1");
          localStorage.setItem("quillet.tinify.usage.v1", ${JSON.stringify(usage)});
        }`,
      },
    });
    await expect
      .poll(() => page.locator(".compression-count").textContent())
      .toBe("7 / 100 张。新添加的图片会先压缩再加密保存，用完后下个月 1 号恢复");
    expect(await keyStatus(page).textContent()).toBe("正在使用内置密钥");

    await button(page, "更换…").click();
    const field = keyField(page);
    expect(await field.getAttribute("type")).toBe("password");
    expect(await field.getAttribute("placeholder")).toBe("留空则用内置密钥");
    expect(await field.getAttribute("spellcheck")).toBe("false");
    expect(await field.getAttribute("autocomplete")).toBe("off");
    expect(await field.inputValue()).toBe("");
    await field.fill("  my-own-key ");
    await button(page, "保存").click();
    await expect.poll(() => keyStatus(page).textContent()).toBe("正在使用你填写的密钥");
    const record = JSON.parse((await stored(page)) ?? "null");
    expect(record).toMatchObject({ version: 2 });
    expect(await stored(page)).not.toContain("my-own-key");
    expect(await ownKey(page)).toBe("my-own-key");

    // After a reload the row learns of the key from the stored record, and the field is pre-filled.
    await page.reload();
    await expect.poll(() => keyStatus(page).textContent()).toBe("正在使用你填写的密钥");
    await button(page, "更换…").click();
    expect(await keyField(page).inputValue()).toBe("my-own-key");
    await keyField(page).fill("");
    await button(page, "保存").click();
    await expect.poll(() => keyStatus(page).textContent()).toBe("正在使用内置密钥");
    expect(await stored(page)).toBeNull();
    expect(errors).toEqual([]);
  });

  it("says compression is off while there is neither an own key nor a default key", async () => {
    const { page, errors } = await e2e.openTestPage("compression");
    await expect.poll(() => keyStatus(page).textContent()).toBe("还没有填写密钥");
    expect(await page.locator(".compression-count").textContent()).toBe(
      "没有压缩服务密钥，新添加的图片不压缩，直接加密保存",
    );
    await button(page, "更换…").click();
    expect(await keyField(page).getAttribute("placeholder")).toBe("留空则不压缩");
    await keyField(page).fill("my-own-key");
    await button(page, "保存").click();
    await expect.poll(() => keyStatus(page).textContent()).toBe("正在使用你填写的密钥");
    expect(await page.locator(".compression-count").textContent()).toBe(
      "0 / 100 张。新添加的图片会先压缩再加密保存，用完后下个月 1 号恢复",
    );
    expect(errors).toEqual([]);
  });
});
