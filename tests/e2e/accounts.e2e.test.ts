import { describe, expect, it } from "vitest";
import { useBrowser, type Page } from "./harness";

const e2e = useBrowser();

const shown = (page: Page) =>
  page.evaluate(() => ({
    groups: [...document.querySelectorAll("section")].map((section) => [
      section.getAttribute("data-group"),
      [...section.querySelectorAll(".entry")].map((entry) => entry.getAttribute("data-target")),
    ]),
    trashed: [...document.querySelectorAll(".trashed")].map((entry) =>
      entry.getAttribute("data-target"),
    ),
  }));

describe("account entries", () => {
  it("offer the samples once, follow every store write, stay removed and need the right key", async () => {
    const { page, errors } = await e2e.openTestPage("accounts");
    await page.locator(".entry").first().waitFor();
    await expect
      .poll(() => shown(page))
      .toEqual({
        groups: [
          // The name sites of the key and the code take the login's domain site.
          [
            "example.com",
            [
              "login:sample-login",
              "apikey:sample-apikey",
              "recovery:sample-recovery",
              "totp:sample-totp",
            ],
          ],
          ["收款信息", ["payment:sample-payment"]],
        ],
        trashed: [],
      });
    expect(await page.evaluate(() => localStorage.getItem("quillet.vault.samples.v2"))).toBe("1");

    await page.getByRole("button", { name: "移到回收站 totp:sample-totp" }).click();
    await expect.poll(async () => (await shown(page)).trashed).toEqual(["totp:sample-totp"]);
    expect(JSON.parse((await page.locator(".counts").textContent())!)).toMatchObject({
      totp: 0,
      login: 1,
    });
    await page.getByRole("button", { name: "恢复 totp:sample-totp" }).click();
    await expect.poll(async () => (await shown(page)).trashed).toEqual([]);

    await page.getByRole("button", { name: "清除范例" }).click();
    await expect
      .poll(() => page.locator(".note").textContent())
      .toBe('{"removed":5,"keptEdited":0}');
    await page.reload();
    await page.locator("body[data-states='2']").waitFor({ state: "attached" });
    expect(await shown(page)).toEqual({ groups: [], trashed: [] });
    expect(errors).toEqual([]);

    // Stores written under another key text: the store's message instead of rows.
    await page.goto(page.url().split("?")[0] + "?key=another");
    await expect
      .poll(() => page.locator(".error").textContent())
      .toBe("保险箱数据无法读取，数据没有改动");
    expect(await page.locator(".entry").count()).toBe(0);
  });
});
